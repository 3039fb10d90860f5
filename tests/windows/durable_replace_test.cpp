/*
 * Checks that replacing a file swaps in the new content under the same name and leaves nothing
 * else in the folder. The tests go through the whole atomic write as well as the bare durable
 * move, and one makes the write fail to see that the old state survives.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/atomic_file.h"
#include "core/os/sys_files.h"
#include "read_file.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::testing {
namespace {

namespace fs = std::filesystem;

// The order is whatever the file system gives, so comparing the result directly suits a folder
// with one entry.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(path_to_utf8(entry.path().filename()));
  }
  return names;
}

// The durable replace (MoveFileExW with write-through) under a Chinese folder and file name.
class DurableReplace : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(_folder); }

  TempDir _dir;
  // Built from _dir, as _target is from _folder: the members must stay declared in this order.
  const fs::path _folder = _dir.path() / path_from_utf8("数据目录");
  const fs::path _target = _folder / path_from_utf8("心情.json");
};

TEST_F(DurableReplace, ReplacesTheContentAndLeavesNoTemporaryFile) {
  ASSERT_FALSE(write_file_atomically(_target, R"({"心情":"旧"})", FileMode::owner_only));
  ASSERT_FALSE(write_file_atomically(_target, R"({"心情":"新的一天"})", FileMode::normal));

  EXPECT_EQ(read_all(_target), R"({"心情":"新的一天"})");
  EXPECT_EQ(names_in(_folder), std::vector<std::string>{"心情.json"});
}

TEST_F(DurableReplace, MovesOneChineseNameOverAnother) {
  const fs::path from = _folder / path_from_utf8("心情.json.新");
  // The unnamed stream closes at the end of the statement, so neither file is still open when the
  // move starts.
  std::ofstream(from, std::ios::binary) << "新";
  std::ofstream(_target, std::ios::binary) << "旧";

  ASSERT_FALSE(os::replace_file_durably(from, _target));
  EXPECT_EQ(read_all(_target), "新");
  EXPECT_EQ(names_in(_folder), std::vector<std::string>{"心情.json"});
}

TEST_F(DurableReplace, FailureLeavesTheTargetAndNoTemporaryFile) {
  // A folder in the target's place cannot be replaced by a file.
  fs::create_directory(_target);
  // Gives the folder content, which shows afterwards whether it was left untouched.
  std::ofstream(_target / "keep", std::ios::binary) << "kept";

  EXPECT_TRUE(write_file_atomically(_target, "新", FileMode::normal));
  EXPECT_EQ(names_in(_folder), std::vector<std::string>{"心情.json"});
  EXPECT_EQ(read_all(_target / "keep"), "kept");
}

}  // namespace
}  // namespace vexling::testing
