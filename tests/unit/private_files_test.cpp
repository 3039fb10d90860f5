// Owner-only files and folders of the data folder, on real files under several umasks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/os/private_files.h"
#include "support/temp_dir.h"
#include "support/write_conditions.h"
#include "util/paths.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
constexpr fs::perms OWNER_FILE = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms WIDE_FILE = OWNER_FILE | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms WIDE_DIR = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;

fs::perms modes_of(const fs::path& path) {
  return fs::symlink_status(path).permissions() & fs::perms::all;
}
#endif

TEST(PrivateFiles, WhatThePetCreatesIsOwnerOnlyWhateverTheUmask) {
#ifdef _WIN32
  GTEST_SKIP() << "no umask nor owner-only modes on Windows: the per-user folder is private";
#else
  for (const mode_t mask : {022, 000, 0277}) {
    SCOPED_TRACE(mask);
    testing::TempDir dir;
    const testing::Umask umask(mask);
    ASSERT_FALSE(
        write_file_atomically(dir.path() / "mood_history.json", "[]", FileMode::owner_only));
    ASSERT_TRUE(os::create_private_file(dir.path() / "vexling.db"));
    ensure_private_dir(dir.path() / "data" / "screenshots");
    EXPECT_EQ(modes_of(dir.path() / "mood_history.json"), OWNER_FILE);
    EXPECT_EQ(modes_of(dir.path() / "vexling.db"), OWNER_FILE);
    EXPECT_EQ(modes_of(dir.path() / "data" / "screenshots"), fs::perms::owner_all);
  }
#endif
}

TEST(PrivateFiles, WiderModesLeftBehindAreNarrowedButNeverThroughALink) {
#ifdef _WIN32
  GTEST_SKIP() << "no modes to narrow on Windows, and no links or named pipes to plant here";
#else
  testing::TempDir dir;
  const fs::path data = dir.path() / "data", outside = dir.path() / "outside";
  fs::create_directories(data / "screenshots");
  fs::create_directories(data / "chosen cards");  // a folder the user chose for cards
  for (const fs::path& file : {data / "vexling.db", data / "screenshots" / "card.png",
                               data / "chosen cards" / "card.png", outside}) {
    std::ofstream(file) << "x";
    fs::permissions(file, WIDE_FILE);
  }
  fs::create_symlink(outside, data / "planted");
  ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0644), 0);
  for (const fs::path& folder : {data, data / "screenshots", data / "chosen cards"}) {
    fs::permissions(folder, WIDE_DIR);
  }

  keep_data_folder_private(data);  // a named pipe must not block it
  EXPECT_EQ(modes_of(data), fs::perms::owner_all);
  EXPECT_EQ(modes_of(data / "screenshots"), fs::perms::owner_all);
  EXPECT_EQ(modes_of(data / "vexling.db"), OWNER_FILE);
  EXPECT_EQ(modes_of(data / "screenshots" / "card.png"), OWNER_FILE);
  EXPECT_EQ(modes_of(outside), WIDE_FILE);
  EXPECT_EQ(modes_of(data / "chosen cards"), WIDE_DIR);
  EXPECT_EQ(modes_of(data / "chosen cards" / "card.png"), WIDE_FILE);
#endif
}

}  // namespace
}  // namespace vexling
