#include <gtest/gtest.h>

#include "child_process.h"
#include "helper_modes.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::testing {
namespace {

struct Lock {
  const char* name;
  const char* mode;
};
void PrintTo(const Lock& lock, std::ostream* out) { *out << lock.name; }

// A lock held by one real process against the next: each process is this program in a
// helper mode, taking the named mutex or the data folder's lock file.
class SingleInstance : public ::testing::TestWithParam<Lock> {
 protected:
  std::optional<std::string> start_and_hear(std::unique_ptr<ChildProcess>& child) {
    child = std::make_unique<ChildProcess>(own_program(),
                                           std::vector<std::wstring>{wide(GetParam().mode), _what});
    return child->read_line();
  }

  TempDir _dir;
  // The mutex name is unique per run, so that a copy of the program (or an earlier run)
  // cannot interfere; the folder has a Chinese name.
  const std::wstring _what =
      GetParam().mode == std::string_view(HOLD_SINGLE_INSTANCE)
          ? L"Vexling_SingleInstance_Test_" + std::to_wstring(GetCurrentProcessId())
          : (_dir.path() / path_from_utf8("数据 目录")).wstring();
  std::unique_ptr<ChildProcess> _first, _second, _third;
};

TEST_P(SingleInstance, SecondStartIsRefusedUntilTheHolderIsKilled) {
  std::filesystem::create_directory(_dir.path() / path_from_utf8("数据 目录"));
  ASSERT_EQ(start_and_hear(_first), std::string("held"));

  ASSERT_EQ(start_and_hear(_second), std::string("refused"));
  EXPECT_EQ(_second->wait_for_exit(), 0u);  // refused like the program: status 0

  // Killed without any clean-up of its own: the system must still drop the lock.
  _first->kill();
  EXPECT_EQ(start_and_hear(_third), std::string("held"));
}

INSTANTIATE_TEST_SUITE_P(Locks, SingleInstance,
                         ::testing::Values(Lock{"NamedMutex", HOLD_SINGLE_INSTANCE},
                                           Lock{"DataFolderLockFile", HOLD_DATA_FOLDER_LOCK}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexling::testing
