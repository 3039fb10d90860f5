/*
 * Pins down the text, date, level, path and id helpers by comparing their results with exact
 * expected values. The tests share no fixture: the ones that touch the disk make their own
 * temporary folder, and the environment is changed through scoped objects. Many inputs sit on an
 * edge, such as a rounding tie, a leap day, a broken byte sequence or a missing folder, so a small
 * change in a rule shows up as a failed case.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "config.h"
#include "core/data_folder.h"
#include "support/temp_dir.h"
#include "util/clock.h"
#include "util/number.h"
#include "util/paths.h"
#include "util/random.h"
#include "util/utf8.h"

namespace vexling {
namespace {

TEST(Utf8, CountsCodePointsAndReplacesEachBadByte) {
  EXPECT_EQ(utf8::length("今天好累"), 4u);
  EXPECT_EQ(utf8::length("a😀b"), 3u);  // an emoji is one character
  // A lone continuation byte, a truncated 3-byte lead, an overlong form and a surrogate.
  const std::string bad = "x\x80y\xE4\xBDz\xC0\xAF\xED\xA0\x80";
  // Eight bytes are replaced, one mark for each: 1 for the lone 80, 2 for E4 BD cut off by z, then
  // 2 for C0 AF and 3 for ED A0 80. A decoder that gave one mark per bad sequence would return a
  // shorter text.
  const std::u32string cps = utf8::decode(bad);
  EXPECT_EQ(cps, (std::u32string{U'x', 0xFFFD, U'y', 0xFFFD, 0xFFFD, U'z', 0xFFFD, 0xFFFD, 0xFFFD,
                                 0xFFFD, 0xFFFD}));
  EXPECT_FALSE(utf8::is_valid(bad));
  EXPECT_TRUE(utf8::is_valid(utf8::sanitize(bad)));
  EXPECT_TRUE(utf8::is_valid("\xEF\xBF\xBD"));  // a literal U+FFFD is fine
  // Start and length count code points, not bytes: 2 skips 老板, and 3 takes two Chinese characters
  // and the emoji.
  EXPECT_EQ(utf8::substr("老板画饼😀加班", 2, 3), "画饼😀");
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
  // Just the ends are cut. The no-break space between the two characters counts as white space
  // too, yet it has to stay.
  EXPECT_EQ(utf8::trim("\u3000 \t累\u00A0死\n\u2003"), "累\u00A0死");
  EXPECT_TRUE(utf8::is_blank(" \u3000\u00A0\n"));
  EXPECT_FALSE(utf8::is_blank(" x "));
  EXPECT_FALSE(utf8::is_space(U'\u200B'));  // zero-width space is not White_Space
}

TEST(Clock, FormatsAndParsesIsoTexts) {
  EXPECT_EQ(iso_timestamp({2024, 5, 1, 9, 3, 7, 0}), "2024-05-01T09:03:07");
  // The last field is microseconds, padded to six digits; when it is zero, as in the case above,
  // the fraction is left out.
  EXPECT_EQ(iso_timestamp({2024, 5, 1, 9, 3, 7, 42}), "2024-05-01T09:03:07.000042");
  EXPECT_EQ(parse_iso_date("2024-02-29"), (Date{2024, 2, 29}));
  // In turn: no leap year, month 13, a one-digit month, no hyphens, empty, and letters in the
  // right shape.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "20240101", "", "abcd-ef-gh"}) {
    EXPECT_FALSE(parse_iso_date(bad).has_value()) << bad;
  }
  // 2024 is a leap year, so 29 February lies between the two dates and the difference is 2, not 1.
  EXPECT_EQ(days_from_civil({2024, 3, 1}) - days_from_civil({2024, 2, 28}), 2);
  EXPECT_EQ(civil_from_days(days_from_civil({1999, 12, 31}) + 1), (Date{2000, 1, 1}));
  EXPECT_EQ(weekday({2024, 12, 25}), 2);  // Wednesday
  EXPECT_EQ(weekday({2024, 1, 1}), 0);    // Monday
}

TEST(Config, LevelRuleRoundsHalfToEvenAndClamps) {
  // The grudge is rounded to a multiple of ten, ties going to the even ten: 15 is 1.5 tens and
  // gives 20, 25 is 2.5 tens and also gives 20. Results outside 0 to 100 are clamped, so -7 gives
  // 0 and 250 gives 100.
  const std::pair<double, int> cases[] = {{0, 0},   {5, 0},       {5.01, 10}, {15, 20},
                                          {25, 20}, {35, 40},     {45, 40},   {95, 100},
                                          {-7, 0},  {104.9, 100}, {250, 100}};
  for (auto [grudge, level] : cases) EXPECT_EQ(level_for_grudge(grudge), level) << grudge;
  EXPECT_EQ(grudge_level(55).label, "平静");  // not a key: row 0
  EXPECT_EQ(grudge_level(100).size, 110);
  for (std::size_t i = 0; i < GRUDGE_LEVELS.size(); ++i) {
    // Each row's index is its level divided by ten, and the size grows by 5 per row from 60; row
    // 10 therefore has level 100 and size 110.
    EXPECT_EQ(GRUDGE_LEVELS[i].level, static_cast<int>(i) * 10);
    EXPECT_EQ(GRUDGE_LEVELS[i].size, 60 + static_cast<int>(i) * 5);
  }
  EXPECT_EQ(pet_image_path(30).filename(), path_from_utf8("BgSub_30%.png"));
  EXPECT_EQ(pet_image_dir().filename(), path_from_utf8("抠图"));
}

TEST(Config, PicturesAreFoundRelativeToTheExecutable) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool installed;  // <exe>/../share/vexling/抠图 exists
    bool beside;     // <exe>/抠图 exists
    const char* expected;
  };
  const Case cases[] = {
      {"installed tree", true, false, "share/vexling/抠图"},
      {"build tree", false, true, "bin/抠图"},
      {"both: the installed one", true, true, "share/vexling/抠图"},
      {"neither: beside, for the disc fallback", false, false, "bin/抠图"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, so that folders made for one case cannot be found in the next.
    const testing::TempDir root;
    const fs::path bin = root.path() / "bin";
    fs::create_directories(bin);
    if (c.installed) fs::create_directories(root.path() / path_from_utf8("share/vexling/抠图"));
    if (c.beside) fs::create_directories(bin / path_from_utf8("抠图"));
    // Both sides are normalised because a path spelled bin/../share and one spelled share name the
    // same folder but compare unequal.
    EXPECT_EQ(find_pet_image_dir(bin).lexically_normal(),
              (root.path() / path_from_utf8(c.expected)).lexically_normal());
  }
}

TEST(Number, OneDecimalTiesToEven) {
  // 12.25 and 12.75 are exact in binary, so these are true ties: the first goes down to 2, the
  // second up to 8.
  EXPECT_EQ(format1(12.25), "12.2");
  EXPECT_EQ(format1(12.75), "12.8");
  EXPECT_EQ(format1(70), "70.0");
  EXPECT_DOUBLE_EQ(round1(45.25), 45.2);
}

TEST(Random, UuidIsVersion4) {
  SeededRandom rng(7);
  const std::string id = make_uuid4(rng);
  ASSERT_EQ(id.size(), 36u);
  // In the 8-4-4-4-12 layout, index 14 opens the third group and holds the version; index 19 opens
  // the fourth and holds the variant, one of 8, 9, a or b.
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  EXPECT_NE(make_uuid4(rng), id);
}

TEST(Paths, DataDirFollowsTheEnvironmentAndNamesAFolderItCannotCreate) {
  testing::TempDir tmp;
  {
    // Neither level is made beforehand, so data_dir() has to create a as well as b. The inner
    // block ends this setting before the next one is made.
    testing::ScopedEnv env("VEXLING_DATA_DIR", (tmp.path() / "a" / "b").string());
    EXPECT_EQ(data_dir(), tmp.path() / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "a" / "b"));
  }
  // A file where a folder should be fails for every user, root included.
  { std::ofstream(tmp.path() / "locked") << "x"; }
  testing::ScopedEnv env("VEXLING_DATA_DIR", (tmp.path() / "locked" / "x").string());
  try {
    data_dir();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // The message has to name the path, so that a user can tell which folder is the trouble.
    EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
  }
}

// The folder name arrives in UTF-8 whatever the system's code page; a name outside it must
// still be the folder used, not a mangled sibling.
TEST(Paths, DataDirTakesANonAsciiFolderNameFromTheEnvironment) {
  testing::TempDir tmp;
  for (const char* name : {"数据目录", "Müller"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path folder = tmp.path() / path_from_utf8(name);
    testing::ScopedEnv env("VEXLING_DATA_DIR", path_to_utf8(folder));
    EXPECT_EQ(data_dir(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  // Both rounds share tmp, so exactly two entries means one folder per name and no extra one under
  // a wrong spelling.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
}  // namespace vexling
