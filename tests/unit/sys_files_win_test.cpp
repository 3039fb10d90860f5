#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "core/os/sys_files.h"
#include "support/temp_dir.h"
#include "support/write_conditions.h"
#include "util/paths.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool held_error(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// The journal's replace while another program (a virus scanner, a backup tool) reads the
// target without FILE_SHARE_DELETE, which is what blocks a rename over it.
class HeldReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(_from, std::ios::binary) << "new";
    std::ofstream(_to, std::ios::binary) << "old";
    _holder.emplace(_to);
    ASSERT_TRUE(_holder->holds());
    // The hold must really block a plain rename, or the cases below prove nothing.
    ASSERT_FALSE(MoveFileExW(_from.c_str(), _to.c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(held_error(GetLastError())) << GetLastError();
  }

  testing::TempDir _dir;
  const fs::path _from = _dir.path() / path_from_utf8("心情日志.tmp");
  const fs::path _to = _dir.path() / path_from_utf8("心情日志.jsonl");
  std::optional<testing::HeldOpen> _holder;
};

TEST_F(HeldReplace, SucceedsOnceTheOtherProgramLetsGo) {
  // Released well inside the retry time, after the first attempt has failed.
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    _holder->release();
  });
  const std::error_code error = os::replace_file_durably(_from, _to);
  release.join();
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(read_all(_to), "new");
  EXPECT_FALSE(fs::exists(_from));
}

TEST_F(HeldReplace, GivesUpWithTheSystemsReasonAndLeavesBothFiles) {
  const std::error_code error = os::replace_file_durably(_from, _to);
  ASSERT_TRUE(error);
  EXPECT_TRUE(held_error(static_cast<DWORD>(error.value()))) << error.message();
  _holder->release();
  EXPECT_EQ(read_all(_to), "old");
  EXPECT_EQ(read_all(_from), "new");
}

}  // namespace
}  // namespace vexling
