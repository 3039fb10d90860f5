#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/os/private_files.h"

namespace vexling::os {
namespace {

constexpr mode_t GROUP_AND_OTHERS = S_IRWXG | S_IRWXO;

class Fd {
 public:
  explicit Fd(int fd) : _fd(fd) {}
  ~Fd() {
    if (_fd >= 0) ::close(_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return _fd; }

 private:
  int _fd;
};

// O_NONBLOCK: opening a named pipe must not wait for a writer.
int open_no_link(const std::filesystem::path& path, int flags) {
  return ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool narrow(int fd, const struct stat& info) {
  if ((info.st_mode & GROUP_AND_OTHERS) == 0) return true;
  return ::fchmod(fd, info.st_mode & ~GROUP_AND_OTHERS & 07777) == 0;
}

}  // namespace

PrivateRead read_private_file(const std::filesystem::path& file, std::size_t max_bytes) {
  PrivateRead result;
  const auto refuse = [&](std::string why) {
    result.status = PrivateRead::Status::refused;
    result.reason = std::move(why);
    return result;
  };
  const Fd fd(open_no_link(file, O_RDONLY));
  if (fd.get() < 0) {
    if (errno == ENOENT) return result;
    if (errno == ELOOP) return refuse("it is a symbolic link");
    return refuse(std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return refuse(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return refuse("it is not a regular file");
  if (info.st_uid != ::geteuid()) return refuse("it belongs to another user");
  if (static_cast<std::size_t>(info.st_size) > max_bytes) return refuse("it is too long");
  narrow(fd.get(), info);
  // One byte more than allowed tells a file that grew since fstat.
  result.content.resize(max_bytes + 1);
  std::size_t done = 0;
  while (done < result.content.size()) {
    const ssize_t n = ::read(fd.get(), result.content.data() + done, result.content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(std::strerror(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done > max_bytes) return refuse("it is too long");
  result.content.resize(done);
  result.status = PrivateRead::Status::read;
  return result;
}

bool narrow_to_owner(const std::filesystem::path& path) {
  const Fd fd(open_no_link(path, O_RDONLY));
  if (fd.get() < 0) return errno == ENOENT || errno == ELOOP;  // gone, or a link: not ours
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return true;
  return narrow(fd.get(), info);
}

std::error_code create_private_dir(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) == 0) {
    ::chmod(folder.c_str(), 0700);  // the umask may have taken more than group and others
  } else if (errno != EEXIST) {
    return {errno, std::generic_category()};
  }
  // A link to a folder is used as it is, without changing the folder it points at.
  if (!std::filesystem::is_symlink(folder, ec)) narrow_to_owner(folder);
  if (!std::filesystem::is_directory(folder, ec)) {
    return ec ? ec : std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

bool create_private_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST && narrow_to_owner(file);
  // The umask may have taken more than group and others away.
  const bool ok = ::fchmod(fd, 0600) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace vexling::os
