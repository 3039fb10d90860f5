#include "util/report_failure.h"

#include <cstdio>

namespace vexling {

void report_failed_step(std::string_view what, const char* reason,
                        const FailureHandler& on_failure) noexcept {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), reason);
  if (!on_failure) return;
  try {
    std::string line(what);
    line += ": ";
    line += reason;
    on_failure(line);
  } catch (...) {
    // Already on standard error; a box that cannot be shown is let go.
  }
}

}  // namespace vexling
