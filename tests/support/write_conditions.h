#pragma once
// Process-wide conditions for the files a test writes, each for its guard's lifetime.

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstddef>

namespace vexling::testing {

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

}  // namespace vexling::testing
