#include "support/process_state.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vexling::testing {

bool process_stopped(int pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  bool all_stopped = true;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which is in parentheses and may hold spaces.
    const auto close = line.rfind(')');
    all_stopped = all_stopped && close != std::string::npos && close + 2 < line.size() &&
                  line[close + 2] == 'T';
  }
  return all_stopped && !ec;
}

}  // namespace vexling::testing
