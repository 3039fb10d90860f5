#include "config.h"

#include <cmath>
#include <system_error>

#include "core/os/sys_paths.h"
#include "util/paths.h"

namespace vexling {

const GrudgeLevel& grudge_level(int level) {
  if (level >= 0 && level <= 100 && level % 10 == 0) return GRUDGE_LEVELS[level / 10];
  return GRUDGE_LEVELS[0];
}

int level_for_grudge(double grudge) {
  // nearbyint rounds half to even in the default rounding mode (25 -> 20, 35 -> 40).
  const double level = std::nearbyint(grudge / 10.0) * 10.0;
  if (!(level > 0.0)) return 0;  // also NaN
  return level >= 100.0 ? 100 : static_cast<int>(level);
}

std::filesystem::path find_pet_image_dir(const std::filesystem::path& exe_dir) {
  const std::filesystem::path folder = path_from_utf8(PET_IMAGE_FOLDER);
  // Relative to the executable, so an installed tree works wherever it was unpacked.
  const auto installed = exe_dir.parent_path() / "share" / "vexling" / folder;
  std::error_code ec;
  if (std::filesystem::is_directory(installed, ec)) return installed;
  return exe_dir / folder;
}

const std::filesystem::path& pet_image_dir() {
  static const std::filesystem::path dir = find_pet_image_dir(os::executable_dir());
  return dir;
}

std::filesystem::path pet_image_path(int level) {
  return pet_image_dir() / path_from_utf8(grudge_level(level).image_name);
}

}  // namespace vexling
