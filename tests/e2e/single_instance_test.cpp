// The lock behind "one copy per user" (the e2e cases cover it through the real program;
// these pin where the lock lives without a runtime folder and that a planted link is inert).
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::platform {
namespace {

class SingleInstanceLock : public ::testing::Test {
 protected:
  std::filesystem::path lock_file(const std::string& name) const {
    return temp.path() / (name + "-" + std::to_string(getuid()) + ".lock");
  }
  vexling::testing::TempDir temp;
  vexling::testing::ScopedEnv no_runtime{"XDG_RUNTIME_DIR", ""};
  vexling::testing::ScopedEnv tmpdir{"TMPDIR", path_to_utf8(temp.path())};
};

TEST_F(SingleInstanceLock, WithoutARuntimeFolderTheTempFolderHoldsAPerUserLock) {
  EXPECT_TRUE(acquire_single_instance("VexlingLockTest"));
  EXPECT_TRUE(std::filesystem::exists(lock_file("VexlingLockTest")));
  EXPECT_FALSE(acquire_single_instance("VexlingLockTest"));
  EXPECT_TRUE(acquire_single_instance("VexlingOtherLockTest"));  // names do not interfere
}

TEST_F(SingleInstanceLock, APlantedLinkIsNotFollowed) {
  const auto target = temp.path() / "victim";
  std::filesystem::create_symlink(target, lock_file("VexlingLinkTest"));
  EXPECT_TRUE(acquire_single_instance("VexlingLinkTest"));  // cannot tell: the start goes on
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(SingleInstanceLock, EachDataFolderIsLockedOnceAndNeverThroughALink) {
  namespace fs = std::filesystem;
  const auto first = temp.path() / "first", second = temp.path() / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  EXPECT_TRUE(acquire_data_folder_lock(first));
  EXPECT_FALSE(acquire_data_folder_lock(first));
  EXPECT_TRUE(acquire_data_folder_lock(second));  // another folder, another pet
  EXPECT_EQ(fs::status(first / DATA_FOLDER_LOCK).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  const auto linked = temp.path() / "linked", target = temp.path() / "target";
  fs::create_directories(linked);
  fs::create_symlink(target, linked / DATA_FOLDER_LOCK);
  EXPECT_THROW(acquire_data_folder_lock(linked), std::runtime_error);
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace vexling::platform
