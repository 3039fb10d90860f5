#pragma once
// Process-wide conditions for the files a test writes, each for its guard's lifetime: on POSIX
// a umask and a full disk; on Windows another program holding a file, which is what makes a
// replace fail there.

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace vexling::testing {

#ifdef _WIN32

// Another program (a virus scanner, a backup tool) reading the file without FILE_SHARE_DELETE:
// nothing is renamed over it while the guard holds it.
class HeldOpen {
 public:
  explicit HeldOpen(const std::filesystem::path& file)
      : _handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { release(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  bool holds() const { return _handle != INVALID_HANDLE_VALUE; }
  void release() {
    if (holds()) CloseHandle(std::exchange(_handle, INVALID_HANDLE_VALUE));
  }

  // Whether text gives the system's reason a replace over a held file fails: Windows says
  // either, depending on its version.
  static bool explains(const std::string& text) {
    return std::ranges::any_of(
        std::array{ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED}, [&](int e) {
          return text.find(std::error_code(e, std::system_category()).message()) !=
                 std::string::npos;
        });
  }

 private:
  HANDLE _handle;
};

#else

// The umask new files and folders get.
class Umask {
 public:
  explicit Umask(mode_t mask) : _old(::umask(mask)) {}
  ~Umask() { ::umask(_old); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t _old;
};

// A limit on the size of the files this process writes: a write beyond it fails with EFBIG
// as a full disk would fail it, instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) : _old_handler(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &_old);
    rlimit small = _old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &_old);
    std::signal(SIGXFSZ, _old_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  void (*_old_handler)(int);
  rlimit _old{};
};

#endif

}  // namespace vexling::testing
