#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vexling::platform {
namespace {

// $XDG_RUNTIME_DIR is private to the user; the shared temp folder gets the user id in the
// name so that users never meet each other's lock.
std::filesystem::path lock_path(const std::string& name) {
  std::error_code ec;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime && std::filesystem::is_directory(runtime, ec)) {
    return std::filesystem::path(runtime) / (name + ".lock");
  }
  auto temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / (name + "-" + std::to_string(getuid()) + ".lock");
}

}  // namespace

bool acquire_single_instance(const std::string& name) {
  const auto path = lock_path(name);
  // O_NOFOLLOW: a planted link in a shared folder must not redirect the open. O_CLOEXEC:
  // a child process must not keep the lock alive after this one ends.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "single-instance lock %s: %s\n", path.c_str(), std::strerror(errno));
    return true;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_uid != getuid()) {
    std::fprintf(stderr, "single-instance lock %s is not ours; ignored\n", path.c_str());
    close(fd);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // fd stays open until exit
  const int error = errno;
  close(fd);
  if (error == EWOULDBLOCK) return false;
  std::fprintf(stderr, "single-instance lock %s: %s\n", path.c_str(), std::strerror(error));
  return true;
}

}  // namespace vexling::platform
