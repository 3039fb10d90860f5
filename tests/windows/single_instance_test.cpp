#include <gtest/gtest.h>

#include "child_process.h"
#include "helper_modes.h"

namespace vexling::testing {
namespace {

// The named mutex between real processes: each one is this program in its helper mode.
class SingleInstance : public ::testing::Test {
 protected:
  std::optional<std::string> start_and_hear(std::unique_ptr<ChildProcess>& child) {
    child = std::make_unique<ChildProcess>(
        own_program(), std::vector<std::wstring>{wide(HOLD_SINGLE_INSTANCE), _name});
    return child->read_line();
  }

  // Unique per run, so that a copy of the program (or an earlier run) cannot interfere.
  const std::wstring _name =
      L"Vexling_SingleInstance_Test_" + std::to_wstring(GetCurrentProcessId());
  std::unique_ptr<ChildProcess> _first, _second, _third;
};
TEST_F(SingleInstance, SecondStartIsRefusedUntilTheHolderIsKilled) {
  ASSERT_EQ(start_and_hear(_first), "held");

  EXPECT_EQ(start_and_hear(_second), "refused");
  EXPECT_EQ(_second->wait_for_exit(), 0u);  // refused like the program: status 0

  // Killed without any clean-up of its own: the system must still drop the mutex.
  _first->kill();
  EXPECT_EQ(start_and_hear(_third), "held");
}

}  // namespace
}  // namespace vexling::testing
