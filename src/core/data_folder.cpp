#include "core/data_folder.h"

#include <iostream>
#include <system_error>

#include "config.h"
#include "platform/private_files.h"
#include "util/paths.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

void narrow(const fs::path& path) {
  if (!platform::narrow_to_owner(path)) {
    std::cerr << "vexling: cannot make " << path_to_utf8(path) << " private to its owner\n";
  }
}

// The folder (unless it is a link) and the regular files directly in it; a link in it is
// left alone (narrow_to_owner never follows one), as is any folder in it.
void narrow_folder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  if (!fs::is_symlink(folder, ec)) narrow(folder);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) narrow(it->path());
  }
}

}  // namespace

void keep_data_folder_private(const fs::path& folder) {
  narrow_folder(folder);
  narrow_folder(folder / path_from_utf8(SCREENSHOT_DIR));
}

}  // namespace vexling
