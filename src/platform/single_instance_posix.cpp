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
#include <stdexcept>
#include <string>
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

// Opens (creating it owner-only) and locks the lock file; O_NOFOLLOW: a planted link must
// not redirect the open. O_CLOEXEC: a child process must not keep the lock alive after this
// one ends. The descriptor of a lock taken stays open until the process ends.
enum class Lock { taken, held_elsewhere, unusable };

Lock take_lock(const std::filesystem::path& path, std::string& problem) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    problem = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return Lock::unusable;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
    problem = "it is not a file of this user";
    close(fd);
    return Lock::unusable;
  }
  if ((info.st_mode & 07777) != 0600) fchmod(fd, 0600);  // whatever the umask left
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::taken;
  const int error = errno;
  close(fd);
  if (error == EWOULDBLOCK) return Lock::held_elsewhere;
  problem = std::strerror(error);
  return Lock::unusable;
}

}  // namespace

bool acquire_single_instance(const std::string& name) {
  const auto path = lock_path(name);
  std::string problem;
  const Lock lock = take_lock(path, problem);
  if (lock == Lock::unusable) {
    std::fprintf(stderr, "single-instance lock %s cannot be used safely (%s); ignored\n",
                 path.c_str(), problem.c_str());
  }
  return lock != Lock::held_elsewhere;
}

bool acquire_data_folder_lock(const std::filesystem::path& folder) {
  const auto path = folder / DATA_FOLDER_LOCK;
  std::string problem;
  const Lock lock = take_lock(path, problem);
  if (lock == Lock::unusable) {
    throw std::runtime_error("cannot lock " + path.string() + ": " + problem);
  }
  return lock == Lock::taken;
}

}  // namespace vexling::platform
