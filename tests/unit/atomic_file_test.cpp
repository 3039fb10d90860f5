// Whole-file replacement on real files: what a failed write leaves, why it failed, and who
// may read what it writes.
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/write_conditions.h"
#include "util/paths.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(path_to_utf8(entry.path().filename()));
  }
  return names;
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryAndSaysWhy) {
  const std::string big(64 * 1024, 'n');
  const os::ContentProducer half_then_give_up = [](const os::WritePiece& write) {
    write("new");
    return false;
  };
  // An obstacle the write meets: a disk that fills up; on Windows, where no disk fills up for
  // one process, another program holding the file (the system says either reason, by version).
#ifdef _WIN32
  const char* const blocked = "another program holds the file";
  const std::vector blocked_why = {std::errc::device_or_resource_busy,
                                   std::errc::permission_denied};
  const std::errc folder_why = std::errc::permission_denied;  // the replace over it is refused
#else
  const char* const blocked = "the disk fills up mid-file";
  const std::vector blocked_why = {std::errc::file_too_large};
  const std::errc folder_why = std::errc::is_a_directory;
#endif
  struct Case {
    const char* name;
    const char* target;  // in the folder, which holds "怨气.json" ("old") and "folder/inside"
    bool blocked;
    std::function<std::error_code(const fs::path&)> write;
    std::vector<std::errc> why;  // one of these
  };
  const Case cases[] = {
      {blocked, "怨气.json", true,
       [&](const fs::path& t) { return write_file_atomically(t, big, FileMode::owner_only); },
       blocked_why},
      {"the content gives up",
       "怨气.json",
       false,
       [&](const fs::path& t) {
         return write_file_atomically(t, half_then_give_up, FileMode::normal);
       },
       {std::errc::operation_canceled}},
      {"a folder stands at the name",
       "folder",
       false,
       [](const fs::path& t) { return write_file_atomically(t, "x", FileMode::normal); },
       {folder_why}},
      {"the folder is missing",
       "missing/怨气.json",
       false,
       [](const fs::path& t) { return write_file_atomically(t, "x", FileMode::owner_only); },
       {std::errc::no_such_file_or_directory}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    write_bytes(dir.path() / path_from_utf8("怨气.json"), "old");
    fs::create_directory(dir.path() / "folder");
    write_bytes(dir.path() / "folder" / "inside", "kept");
    const auto before = names_in(dir.path());

    std::error_code error;
    {
#ifdef _WIN32
      std::optional<testing::HeldOpen> held;
      if (c.blocked) {
        held.emplace(dir.path() / path_from_utf8(c.target));
        ASSERT_TRUE(held->holds());
      }
#else
      std::optional<testing::FileSizeLimit> limit;
      if (c.blocked) limit.emplace(1024);
#endif
      error = c.write(dir.path() / path_from_utf8(c.target));
    }
    EXPECT_TRUE(std::ranges::any_of(c.why, [&](std::errc why) { return error == why; }))
        << error.message();
    EXPECT_EQ(names_in(dir.path()), before);
    EXPECT_EQ(read_bytes(dir.path() / path_from_utf8("怨气.json")), "old");
    EXPECT_EQ(read_bytes(dir.path() / "folder" / "inside"), "kept");
  }
}

// Owner-only files are that whatever the umask (see also the private files' test); a normal
// file keeps the permissions of the one it replaces, else gets what the umask leaves.
TEST(AtomicFile, TheModeDecidesWhoMayReadTheFile) {
  constexpr auto rw_r__r__ = fs::perms::owner_read | fs::perms::owner_write |
                             fs::perms::group_read | fs::perms::others_read;
  constexpr auto rw_r_____ = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  struct Case {
    const char* name;
    FileMode mode;
    mode_t umask;
    std::optional<fs::perms> existing;
    fs::perms expected;
  };
  const Case cases[] = {
      {"owner-only narrows a wider file", FileMode::owner_only, 022, rw_r__r__,
       os::OWNER_READ_WRITE},
      {"normal, new, umask 022", FileMode::normal, 022, std::nullopt, rw_r__r__},
      {"normal, new, umask 077", FileMode::normal, 077, std::nullopt, os::OWNER_READ_WRITE},
      {"normal keeps what the old file had", FileMode::normal, 022, rw_r_____, rw_r_____},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path target = dir.path() / path_from_utf8("怨气日历 2024.csv");
    if (c.existing) {
      write_bytes(target, "old");
      fs::permissions(target, *c.existing);
    }
    write_bytes(path_from_utf8(path_to_utf8(target) + ".tmp"), "left by a crash");
#ifndef _WIN32  // Windows has no umask nor these modes: the folder's access rules decide there
    const testing::Umask umask(c.umask);
#endif

    EXPECT_FALSE(write_file_atomically(target, "新的", c.mode));
    EXPECT_EQ(read_bytes(target), "新的");
#ifndef _WIN32
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, c.expected);
#endif
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"怨气日历 2024.csv"});
  }
}

}  // namespace
}  // namespace vexling
