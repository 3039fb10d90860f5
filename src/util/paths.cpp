#include "util/paths.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "build_config.h"
#include "platform/private_files.h"
#include "platform/sys_paths.h"

namespace vexling {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

void ensure_dir(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    throw std::runtime_error("cannot create data folder " + path_to_utf8(folder) + ": " +
                             (ec ? ec.message() : std::string("not a folder")));
  }
}

void ensure_private_dir(const std::filesystem::path& folder) {
  if (const std::error_code ec = platform::create_private_dir(folder)) {
    throw std::runtime_error("cannot create data folder " + path_to_utf8(folder) + ": " +
                             ec.message());
  }
}

std::filesystem::path data_dir() {
  std::filesystem::path folder;
  if (const char* env = std::getenv("VEXLING_DATA_DIR"); env && *env) {
    folder = path_from_utf8(env);
  } else if (VEXLING_PACKAGED) {
    folder = platform::user_data_base() / "vexling";
  } else {
    folder = path_from_utf8(VEXLING_DEV_DATA_DIR);
  }
  ensure_private_dir(folder);
  return folder;
}

}  // namespace vexling
