#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/os/sys_files.h"

namespace vexling::os {

bool write_file_synced(const std::filesystem::path& file, const ContentProducer& content) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Owner-only whatever the umask: these files hold what the user wrote.
  bool ok = ::fchmod(fd, 0600) == 0;
  ok = ok && content([fd](std::string_view piece) {
         for (std::size_t done = 0; done < piece.size();) {
           const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
           if (n < 0 && errno == EINTR) continue;
           if (n <= 0) return false;
           done += static_cast<std::size_t>(n);
         }
         return true;
       });
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  std::filesystem::path folder = to.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

}  // namespace vexling::os
