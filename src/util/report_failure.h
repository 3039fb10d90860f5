#pragma once
// Runs one step of work from the event loop; a failure is reported on standard error instead
// of escaping into the toolkit, and the caller goes on.

#include <cstdio>
#include <exception>

namespace vexling {

template <class Step>
bool report_failure(const char* what, Step&& step) noexcept {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s failed: %s\n", what, error.what());
  } catch (...) {
    std::fprintf(stderr, "%s failed\n", what);
  }
  return false;
}

}  // namespace vexling
