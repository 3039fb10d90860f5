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
  // What stands in the way while the write runs.
  enum class Obstacle { none, full_disk, program_holding_the_target };
  struct Case {
    const char* name;
    const char* target;  // in the folder, which holds "怨气.json" ("old") and "folder/inside"
    Obstacle obstacle;
    std::function<std::error_code(const fs::path&)> write;
    std::vector<std::errc> why;  // one of these
  };
  const Case cases[] = {
#ifdef _WIN32
      // Windows says either, depending on its version.
      {"another program holds the file",
       "怨气.json",
       Obstacle::program_holding_the_target,
       [&](const fs::path& t) { return write_file_atomically(t, big, FileMode::owner_only); },
       {std::errc::device_or_resource_busy, std::errc::permission_denied}},
      {"a folder stands at the name",
       "folder",
       Obstacle::none,
       [](const fs::path& t) { return write_file_atomically(t, "x", FileMode::normal); },
       {std::errc::permission_denied}},
#else
      {"the disk fills up mid-file",
       "怨气.json",
       Obstacle::full_disk,
       [&](const fs::path& t) { return write_file_atomically(t, big, FileMode::owner_only); },
       {std::errc::file_too_large}},
      {"a folder stands at the name",
       "folder",
       Obstacle::none,
       [](const fs::path& t) { return write_file_atomically(t, "x", FileMode::normal); },
       {std::errc::is_a_directory}},
#endif
      {"the content gives up",
       "怨气.json",
       Obstacle::none,
       [&](const fs::path& t) {
         return write_file_atomically(t, half_then_give_up, FileMode::normal);
       },
       {std::errc::operation_canceled}},
      {"the folder is missing",
       "missing/怨气.json",
       Obstacle::none,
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
      if (c.obstacle == Obstacle::program_holding_the_target) {
        held.emplace(dir.path() / path_from_utf8(c.target));
        ASSERT_TRUE(held->holds());
      }
#else
      std::optional<testing::FileSizeLimit> limit;
      if (c.obstacle == Obstacle::full_disk) limit.emplace(1024);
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
