// The data folder as the running program guards it: one copy per folder whatever became of
// the session's lock, owner-only files whatever the umask, and an event-loop action that
// fails without ending the program.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <fstream>

#include "chat_case.h"
#include "platform/single_instance.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

namespace fs = std::filesystem;

fs::perms modes_of(const fs::path& path) {
  return fs::symlink_status(path).permissions() & fs::perms::all;
}

constexpr fs::perms OWNER_FILE = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms WIDE_FILE = OWNER_FILE | fs::perms::group_read | fs::perms::others_read;

using DataGuard = ChatCase;

TEST_P(DataGuard, APlantedSessionLockStillLetsOnlyOneCopyOntoTheDataFolder) {
  // Someone planted a link where the session's lock lives.
  const fs::path lock = runtime() / (std::string(platform::SINGLE_INSTANCE_NAME) + ".lock");
  const fs::path target = runtime() / "victim";
  fs::create_symlink(target, lock);

  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(complain("老板又让加班，烦死了", 1));

  VexlingProcess second(*session, data(), runtime());
  ASSERT_TRUE(second.wait_for_exit());
  EXPECT_TRUE(second.exited_normally());
  EXPECT_EQ(second.exit_code(), 0);
  EXPECT_EQ(second.output(), "Vexling已在运行中！\n");
  EXPECT_NE(second.errors().find("cannot be used safely"), std::string::npos) << second.errors();
  EXPECT_NE(app->errors().find("cannot be used safely"), std::string::npos) << app->errors();

  ASSERT_NO_FATAL_FAILURE(complain("开会开到十点，累", 2));
  const auto journalled = journal();
  ASSERT_EQ(journalled.size(), 2u);
  EXPECT_EQ(journalled[0]["text"], "老板又让加班，烦死了");
  EXPECT_EQ(journalled[1]["text"], "开会开到十点，累");
  EXPECT_FALSE(fs::exists(target));  // the link was never followed
  ASSERT_TRUE(session->close_window(window));
  ASSERT_TRUE(app->wait_for_exit());
  EXPECT_EQ(app->exit_code(), 0) << app->errors();
}

TEST_P(DataGuard, WhatThePetWritesInItsDataFolderIsOwnerOnlyWhateverTheUmask) {
  for (const char* umask : {"022", "000"}) {
    SCOPED_TRACE(umask);
    // What an older version left: a readable folder, database and settings file, and a link
    // to a file of someone else's choosing.
    const fs::path elsewhere = runtime() / (std::string("elsewhere-") + umask);
    std::ofstream(elsewhere) << "not the pet's\n";
    fs::permissions(elsewhere, WIDE_FILE);
    fs::create_symlink(elsewhere, data() / "planted");
    std::ofstream(data() / "remote.conf") << "# nothing configured\n";
    for (const char* name : {"vexling.db", "remote.conf"})
      fs::permissions(data() / name, WIDE_FILE);
    fs::permissions(data(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);

    ASSERT_NO_FATAL_FAILURE(start({}, {"sh", "-c", QString("umask %1 && exec \"$0\"").arg(umask)}));
    ASSERT_NO_FATAL_FAILURE(complain("老板又画饼", 1));

    EXPECT_EQ(modes_of(data()), fs::perms::owner_all);
    EXPECT_EQ(modes_of(data() / "screenshots"), fs::perms::owner_all);
    for (const char* name : {"vexling.db", "vexling.db-wal", "vexling.db-shm", "mood_history.json",
                             "remote.conf", platform::DATA_FOLDER_LOCK}) {
      ASSERT_TRUE(fs::exists(data() / name)) << name;
      EXPECT_EQ(modes_of(data() / name), OWNER_FILE) << name;
    }
    EXPECT_EQ(modes_of(elsewhere), WIDE_FILE);  // never narrowed through the link

    ASSERT_TRUE(session->close_window(window));
    ASSERT_TRUE(app->wait_for_exit());
    EXPECT_EQ(app->exit_code(), 0) << app->errors();
    // The next round starts from the same seeded user, its files widened again.
    fs::remove(data() / "planted");
    for (const char* name : {"mood_history.json", "remote.conf"}) fs::remove(data() / name);
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READWRITE);
    db.exec("DELETE FROM complaint_log");
  }
}

TEST_P(DataGuard, AFailingMenuActionIsReportedAndThePetRunsOn) {
  ASSERT_NO_FATAL_FAILURE(start());
  const auto rename_user_table = [&](const char* from, const char* to) {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READWRITE);
    db.exec(std::string("ALTER TABLE ") + from + " RENAME TO " + to);
  };
  // "设置" is the entry above the last one ("退出") of the pet's menu.
  const auto open_settings = [&] { return choose_in_pet_menu({"Up", "Up", "Return"}); };
  // Another program changed the database under the pet: reading the user fails.
  rename_user_table("user", "user_moved");
  ASSERT_TRUE(open_settings());
  ASSERT_TRUE(wait_until(
      [&] { return app->errors().find("opening the settings failed") != std::string::npos; },
      10000))
      << app->errors();
  EXPECT_EQ(app->errors().find("could not start"), std::string::npos) << app->errors();

  rename_user_table("user_moved", "user");
  ASSERT_TRUE(open_settings());
  EXPECT_TRUE(wait_until([&] { return !session->find_window("Vexling - 设置").isEmpty(); }, 10000))
      << app->errors();
  ASSERT_TRUE(session->close_window(window));
  ASSERT_TRUE(app->wait_for_exit());
  EXPECT_EQ(app->exit_code(), 0) << app->errors();
}

INSTANTIATE_TEST_SUITE_P(Desktop, DataGuard, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
