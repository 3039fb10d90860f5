#include "core/atomic_file.h"

#include <string>
#include <system_error>

#include "util/paths.h"

namespace vexling {

bool write_file_atomically(const std::filesystem::path& target, std::string_view content) {
  return write_file_atomically(target,
                               [content](const os::WritePiece& write) { return write(content); });
}

bool write_file_atomically(const std::filesystem::path& target,
                           const os::ContentProducer& content) {
  const std::filesystem::path temp = path_from_utf8(path_to_utf8(target) + ".tmp");
  std::error_code ec;
  std::filesystem::remove(temp, ec);  // left over from a crash mid-write
  if (os::write_file_synced(temp, content) && os::replace_file_durably(temp, target)) {
    return true;
  }
  std::filesystem::remove(temp, ec);
  return false;
}

}  // namespace vexling
