#pragma once
// The one guard for work the event loop runs (a timer, a click, a menu entry, a dialog's
// callback): a failure does not escape into the toolkit. It becomes one line on standard
// error, "<what>: <reason>", which on_failure may show too (in a box, for instance), and the
// caller goes on.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace vexling {

// Gets the line a failed step wrote to standard error.
using FailureHandler = std::function<void(const std::string& line)>;

// Writes the line, then hands it to on_failure; a failure in there is let go.
void report_failed_step(std::string_view what, const char* reason,
                        const FailureHandler& on_failure) noexcept;

// True when step ran through.
template <class Step>
bool report_failure(std::string_view what, Step&& step,
                    const FailureHandler& on_failure = {}) noexcept {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    report_failed_step(what, error.what(), on_failure);
  } catch (...) {
    report_failed_step(what, "unknown error", on_failure);
  }
  return false;
}

}  // namespace vexling
