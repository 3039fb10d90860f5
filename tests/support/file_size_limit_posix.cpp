/*
 * Runs a callback under a lowered soft file-size limit, then restores the limit and signal
 * handler.
 */
#include <sys/resource.h>

#include <csignal>

#include "support/file_size_limit.h"

namespace vexling::testing {

void with_file_size_limit(std::size_t bytes, const std::function<void()>& write) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ would end the process by default; ignored, the write fails with EFBIG.
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
  write();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
}

}  // namespace vexling::testing
