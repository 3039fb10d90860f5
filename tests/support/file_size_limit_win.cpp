/*
 * Marks the running test as skipped and returns without calling the callback.
 */
#include <gtest/gtest.h>

#include "support/file_size_limit.h"

namespace vexling::testing {

void with_file_size_limit(std::size_t, const std::function<void()>&) {
  GTEST_SKIP() << "Windows has no per-process file-size limit to make a write fail";
}

}  // namespace vexling::testing
