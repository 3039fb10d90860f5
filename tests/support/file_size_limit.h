#pragma once

#include <cstddef>
#include <functional>

namespace vexling::testing {

// Runs write under a file-size limit, which makes every larger write fail like a full disk.
// Where the system has no such limit the calling test is skipped instead: check IsSkipped().
void with_file_size_limit(std::size_t bytes, const std::function<void()>& write);

}  // namespace vexling::testing
