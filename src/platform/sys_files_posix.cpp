/*
 * Writes the whole content through one descriptor and reports success only if every write, the
 * fsync and the close succeed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys_files.h"

namespace vexling::platform {

bool write_file_synced(const std::filesystem::path& file, std::string_view content) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A short write continues from done; zero counts as failure, or the loop might never end.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace vexling::platform
