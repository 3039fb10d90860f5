/*
 * Picks and creates the data folder, and restricts what is already in it to its owner. data_dir
 * tries the environment variable, then the packaged location, then the development path, and
 * creates the chosen folder on each call before returning it. keep_data_folder_private is a
 * separate pass that reports a failure and carries on, whereas the ensure functions throw.
 */
#include "core/data_folder.h"

#include <iostream>
#include <stdexcept>
#include <system_error>

#include "build_config.h"
#include "config.h"
#include "core/os/environment.h"
#include "core/os/private_files.h"
#include "core/os/sys_paths.h"
#include "util/paths.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

void narrow(const fs::path& path) {
  if (!os::narrow_to_owner(path)) {
    std::cerr << "vexling: cannot make " << path_to_utf8(path) << " private to its owner\n";
  }
}

// The folder (unless it is a link) and the regular files directly in it; a link in it is
// left alone (narrow_to_owner never follows one), as is any folder in it.
void narrow_folder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  if (!fs::is_symlink(folder, ec)) narrow(folder);
  // With error codes, an unreadable folder ends the loop instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // is_directory looks through links, so a link to a folder is skipped here, while a link to a
    // file is left to narrow_to_owner.
    if (!it->is_directory(ec)) narrow(it->path());
  }
}

}  // namespace

void ensure_dir(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    throw std::runtime_error("cannot create data folder " + path_to_utf8(folder) + ": " +
                             (ec ? ec.message() : std::string("not a folder")));
  }
}

void ensure_private_dir(const std::filesystem::path& folder) {
  if (const std::error_code ec = os::create_private_dir(folder)) {
    throw std::runtime_error("cannot create data folder " + path_to_utf8(folder) + ": " +
                             ec.message());
  }
}

std::filesystem::path data_dir() {
  std::filesystem::path folder;
  if (const auto env = os::environment_utf8("VEXLING_DATA_DIR")) {
    folder = path_from_utf8(*env);
  } else if (VEXLING_PACKAGED) {
    folder = os::user_data_base() / "vexling";
  } else {
    folder = path_from_utf8(VEXLING_DEV_DATA_DIR);
  }
  ensure_private_dir(folder);
  return folder;
}

void keep_data_folder_private(const fs::path& folder) {
  narrow_folder(folder);
  // narrow_folder does not descend, so this folder needs its own call, which does nothing when the
  // folder does not exist.
  narrow_folder(folder / path_from_utf8(SCREENSHOT_DIR));
}

}  // namespace vexling
