// Owner-only files and folders of the data folder, on real files under several umasks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

// Reads the entry itself and not what a link points to, and keeps just the nine read, write and
// execute bits so that the result can be compared with the constants above.
fs::perms modes_of(const fs::path& path) {
  return fs::symlink_status(path).permissions() & fs::perms::all;
}
#endif

// A small regular file is read whole; anything else is refused, never read.
TEST(PrivateFiles, ReadsASmallRegularFileAndRefusesAnythingElse) {
  using Status = os::PrivateRead::Status;
  // Two characters of three bytes each in UTF-8, so the bound is 6 bytes and the case with "!"
  // added has 7. A count of characters would give 2 and refuse the first case.
  const std::string secret = "密码";  // the bound below, in bytes
  const auto write = [](const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Status status;
    std::string content;
    const char* reason;
  };
  const Case cases[] = {
      {"exactly the bound", [&](const fs::path& f) { write(f, secret); }, Status::read, secret, ""},
      {"empty", [&](const fs::path& f) { write(f, ""); }, Status::read, "", ""},
      {"one byte more", [&](const fs::path& f) { write(f, secret + "!"); }, Status::refused, "",
       "it is too long"},
      {"missing", [](const fs::path&) {}, Status::missing, "", ""},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, Status::refused, "",
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that "missing" finds no file left by the case before it.
    testing::TempDir dir;
    const fs::path file = dir.path() / path_from_utf8("会话.json");
    c.make(file);
    const os::PrivateRead got = os::read_private_file(file, secret.size());
    EXPECT_EQ(got.status, c.status);
    // A refused file must give no content at all, not the part that would have fitted within the
    // bound.
    EXPECT_EQ(got.content, c.content);
    EXPECT_EQ(got.reason, c.reason);
  }
}

TEST(PrivateFiles, WhatThePetCreatesIsOwnerOnlyWhateverTheUmask) {
#ifdef _WIN32
  GTEST_SKIP() << "no umask nor owner-only modes on Windows: the per-user folder is private";
#else
  // 022 is the common mask, 000 takes nothing away, and 0277 takes the owner's own write bit: a
  // file created with mode 0600 would come out as 0400, so the mode asked for at creation is not
  // enough.
  for (const mode_t mask : {022, 000, 0277}) {
    SCOPED_TRACE(mask);
    testing::TempDir dir;
    // The mask belongs to the whole process, so it is set after the temporary folder is made and
    // goes out of scope before that folder does.
    const testing::Umask umask(mask);
    // This call returns an error, so false means success, while create_private_file below returns
    // true on success.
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
    // The mode is set after creation because the process's umask would otherwise narrow it, and
    // the checks below would pass with nothing done.
    fs::permissions(file, WIDE_FILE);
  }
  // Changing modes by path follows links, so narrowing "planted" would show up as a changed mode
  // on the file outside.
  fs::create_symlink(outside, data / "planted");
  // Opening a named pipe for reading waits until a writer comes. Code that opened each entry to
  // change its mode would hang here.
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
  // This folder and the card in it keep their wide modes, so narrowing does not simply go through
  // every subfolder of the data folder.
  EXPECT_EQ(modes_of(data / "chosen cards"), WIDE_DIR);
  EXPECT_EQ(modes_of(data / "chosen cards" / "card.png"), WIDE_FILE);
#endif
}

}  // namespace
}  // namespace vexling
