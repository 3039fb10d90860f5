#include "config.h"

#include <cmath>
#include <system_error>

#include "build_config.h"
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

const std::filesystem::path& pet_image_dir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path folder = path_from_utf8(PET_IMAGE_FOLDER);
    std::error_code ec;
    const auto beside = os::executable_dir() / folder;
    if (std::filesystem::is_directory(beside, ec)) return beside;
    return path_from_utf8(VEXLING_SHARE_DIR) / folder;
  }();
  return dir;
}

std::filesystem::path pet_image_path(int level) {
  return pet_image_dir() / path_from_utf8(grudge_level(level).image_name);
}

}  // namespace vexling
