#pragma once
// What a test can see of another process of the machine (Linux /proc).

namespace vexling::testing {

// Every thread of the process is stopped (SIGSTOP took effect); false for a process that
// is gone. A stop takes effect asynchronously, so a test that stops a server waits for this.
bool process_stopped(int pid);

}  // namespace vexling::testing
