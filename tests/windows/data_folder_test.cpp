#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/os/sys_paths.h"
#include "read_file.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::testing {
namespace {

namespace fs = std::filesystem;

// The per-user base follows %APPDATA% (then %USERPROFILE%) as the UTF-16 environment holds
// it, so a user folder in Chinese must come back unchanged.
TEST(UserDataBase, FollowsTheEnvironmentWithChineseUserFolders) {
  TempDir dir;
  const std::string roaming =
      path_to_utf8(dir.path() / path_from_utf8("用户 张三\\AppData\\Roaming"));
  const std::string profile = path_to_utf8(dir.path() / path_from_utf8("用户 李四"));
  const struct {
    const char* what;
    std::string appdata, userprofile, expected;
  } cases[] = {
      {"APPDATA set", roaming, profile, roaming},
      {"APPDATA unset", "", profile, profile},
      {"neither set", "", "", "."},
  };
  for (const auto& c : cases) {
    ScopedEnv appdata("APPDATA", c.appdata);
    ScopedEnv userprofile("USERPROFILE", c.userprofile);
    EXPECT_EQ(path_to_utf8(os::user_data_base()), c.expected) << c.what;
  }
}

TEST(UserDataBase, HoldsTheDataFolderUnderAChineseAppData) {
  TempDir dir;
  const fs::path roaming = dir.path() / path_from_utf8("用户 张三\\AppData\\Roaming");
  ScopedEnv appdata("APPDATA", path_to_utf8(roaming));

  const fs::path folder = os::user_data_base() / "vexling";
  ensure_private_dir(folder);
  ASSERT_FALSE(write_file_atomically(folder / "vexling.db-probe", "数据", FileMode::owner_only));

  // Read back through the expected wide name, not through the code under test.
  EXPECT_EQ(read_all(roaming.wstring() + L"\\vexling\\vexling.db-probe"), "数据");
}

}  // namespace
}  // namespace vexling::testing
