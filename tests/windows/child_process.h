#pragma once
// This test program started again as a second process (in a helper mode), with its standard
// output on a pipe so that the test can read what it says.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexling::testing {

// The path of the running test program.
std::filesystem::path own_program();
// An ASCII argument as the command line takes it.
inline std::wstring wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

class ChildProcess {
 public:
  // Starts program with args (each quoted); throws std::runtime_error when it cannot.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args);
  ~ChildProcess();  // ends the process when it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the process prints (without the line break); nothing once it has closed
  // its output.
  std::optional<std::string> read_line();
  // The exit status once the process has ended, nothing when it still runs after a minute.
  std::optional<DWORD> wait_for_exit();
  // Kills the process as the task manager would (no clean-up runs in it) and waits for it.
  void kill();

 private:
  HANDLE _process = nullptr;
  HANDLE _output = nullptr;
  std::string _pending;
};

}  // namespace vexling::testing
