/*
 * Drives MoodHistory, the per-day journal of complaints and resets, through a temporary folder and
 * a clock the tests can move. Records go in through add_record and record_reset, and each change
 * is saved to a JSON file, whose bytes are compared with format_journal or with Python's own
 * output. Opening a second MoodHistory on the same name shows what really reached the disk. The
 * later tests cover damaged files, failed saves and long texts that are kept in the file instead
 * of in memory.
 */
#include "core/mood_history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"
#include "support/write_conditions.h"

namespace vexling {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Binary mode keeps line endings untranslated, so byte-for-byte comparisons mean the same on each
// platform.
std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on file before a
  // journal opens it.
  std::ofstream(p, std::ios::binary) << bytes;
}

#ifndef _WIN32  // python3 through popen: POSIX only
// What Python's json module writes for the file after reading it: the second reader.
std::string python_rewrite(const std::filesystem::path& file) {
  // The path travels as sys.argv[1], so it needs no escaping inside the Python code.
  // ensure_ascii=False and indent=2 select the layout that the journal must reproduce.
  const std::string cmd =
      "python3 -c 'import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1], "
      "encoding=\"utf-8\")), ensure_ascii=False, indent=2))' '" +
      file.string() + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char buf[65536];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  // The pipe is read to its end before pclose, which waits for Python and gives its exit status. A
  // failure returns a marker text, so it cannot pass for matching output.
  const int status = pclose(pipe);
  return status == 0 ? out : "python failed";
}
#endif

// Labels each record by its text, else by its type, else by "?". A reset therefore reads "reset".
// The value call throws when the key exists with a non-string value, so don't use this on records
// such as {"text": 5}.
std::vector<std::string> texts_of(const std::vector<JournalRecord>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    out.push_back(r.is_object() ? r.value("text", r.value("type", "?")) : "?");
  }
  return out;
}

// The clock is shared with the journals that open returns, so set_day changes what an already open
// journal regards as today. Two calls to open with one name give separate instances over the same
// file.
class MoodHistoryTest : public ::testing::Test {
 protected:
  std::unique_ptr<MoodHistory> open(const std::string& name = "mood_history.json") {
    return std::make_unique<MoodHistory>(name, clock);
  }
  std::filesystem::path file(const std::string& name = "mood_history.json") {
    return data.path() / name;
  }
  void set_day(int day, int hour = 9) { clock->set({2024, 5, day, hour, 30, 0, 0}); }

  testing::TempDataDir data;
  std::shared_ptr<FixedClock> clock =
      std::make_shared<FixedClock>(LocalDateTime{2024, 5, 1, 9, 30, 0, 250000});
};

TEST_F(MoodHistoryTest, FileIsByteForByteWhatPythonWrites) {
  auto journal = open();
  // Opening a journal does not create its file; the first saved record does.
  EXPECT_FALSE(std::filesystem::exists(file()));
  // Mixes the characters that JSON must escape (quote, backslash, control characters) with ones
  // that Python writes unchanged here: DEL, an emoji and U+2028.
  journal->add_record("他说\"别急\" \\ C:\\路径\n\t第二行\r\x01\x1f\x7f 😀 \u2028 end", 70, 70,
                      {"加班", "背锅"});
  journal->add_record("12.25 and 12.75", 12.25, 10, {});
  journal->add_record("tie up", 12.75, 10, {"烦"});
  journal->record_reset();
  journal->add_record(std::string(1 << 20, 'x'), 45.2, 50, {"烦"});

  const std::string bytes = read_bytes(file());
#ifndef _WIN32
  EXPECT_EQ(bytes, python_rewrite(file()));
#endif
  // A whole number still gets a decimal, as a Python float does: 70 is written as 70.0.
  EXPECT_THAT(bytes, HasSubstr("\n    \"grudge\": 70.0,\n"));
  // 12.25 is exact in binary and lies halfway between two tenths, so it goes to the even digit,
  // 12.2. By the same rule 12.75 becomes 12.8; rounding halves up would give 12.3 here.
  EXPECT_THAT(bytes, HasSubstr("\"grudge\": 12.2,"));
  EXPECT_THAT(bytes, HasSubstr("\"grudge\": 12.8,"));
  EXPECT_THAT(bytes, HasSubstr("\"keywords\": []"));
  EXPECT_THAT(bytes, HasSubstr("\\r\\u0001\\u001f\x7f 😀"));
  EXPECT_THAT(bytes,
              HasSubstr("  {\n    \"timestamp\": \"2024-05-01T09:30:00.250000\",\n    \"date\": "
                        "\"2024-05-01\",\n    \"type\": \"reset\"\n  },"));
  EXPECT_EQ(bytes.back(), ']');

  // Read back by a new instance: the same records in the same order.
  auto again = open();
  EXPECT_EQ(again->get_today_records(), journal->get_today_records());
  EXPECT_EQ(texts_of(again->get_today_records())[1], "12.25 and 12.75");
  EXPECT_EQ(again->get_today_records()[0]["keywords"], JournalRecord({"加班", "背锅"}));

  journal->clear_today();
  // Clearing the last record leaves an empty JSON list, not an empty file, which the loader would
  // reject as unusable.
  EXPECT_EQ(read_bytes(file()), "[]");
#ifndef _WIN32
  EXPECT_EQ(python_rewrite(file()), "[]");
#endif
}

TEST_F(MoodHistoryTest, InvalidUtf8IsStoredAsReplacementCharacters) {
  auto journal = open();
  journal->add_record("bad \xff\xfe end", 10, 10, {"\xe4\xbd"});
  // Each of the two bad bytes becomes its own U+FFFD. The keyword below, a three-byte character
  // cut after two bytes, likewise gives two and not one.
  EXPECT_EQ(journal->get_today_texts(), std::vector<std::string>{"bad \uFFFD\uFFFD end"});
#ifndef _WIN32
  EXPECT_EQ(read_bytes(file()), python_rewrite(file()));
#endif
  EXPECT_EQ(open()->get_today_mood_summary().keywords, std::vector<std::string>{"\uFFFD\uFFFD"});
}

// The trend compares the mean of the second half of the day's values with that of the first half,
// splitting at count / 2. For {50, 10, 20} that is 15 against 50, so cooling. For {10, 10, 21} it
// is 15.5 against 10, which is stable; with the middle value in the first half it would be 21
// against 10. A difference of exactly 10 is still stable, and a single value is neutral.
TEST_F(MoodHistoryTest, SummaryFiguresAndTrend) {
  struct Case {
    std::vector<double> grudges;
    const char* trend;
    double avg;
    double max;
  };
  const Case cases[] = {
      {{10, 30}, "escalating", 20.0, 30.0},
      {{30, 20}, "stable", 25.0, 30.0},  // lower by exactly 10
      {{20, 30}, "stable", 25.0, 30.0},
      {{50, 10, 20}, "cooling", 26.7, 50.0},  // the middle value is in the second half
      {{10, 10, 21}, "stable", 13.7, 21.0},
      {{10, 15, 30}, "escalating", 18.3, 30.0},
      {{40}, "neutral", 40.0, 40.0},
      {{45.2, 45.3}, "stable", 45.2, 45.3},  // mean 45.25 rounds to even
      {{12.75, 12.75}, "stable", 12.8, 12.8},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.grudges));
    // A file per case keeps the records of one case out of the next one's figures.
    auto journal = open("case" + std::to_string(n++) + ".json");
    for (double g : c.grudges) journal->add_record("x", g, 10, {});
    const MoodSummary s = journal->get_today_mood_summary();
    EXPECT_EQ(s.trend, c.trend);
    EXPECT_EQ(s.avg_grudge, c.avg);
    EXPECT_EQ(s.max_grudge, c.max);
    EXPECT_EQ(s.count, static_cast<int>(c.grudges.size()));
    EXPECT_TRUE(s.has_grudges);
  }
}

TEST_F(MoodHistoryTest, TodayCountsBothKindsAndIgnoresOtherDays) {
  auto journal = open();
  set_day(1);  // yesterday, seen from 05-02 below
  journal->add_record("昨天", 90, 90, {"昨天"});
  journal->record_reset();
  set_day(2);
  journal->record_reset();
  EXPECT_EQ(journal->get_today_reset_count(), 1);
  const MoodSummary only_resets = journal->get_today_mood_summary();
  // With nothing but a reset today, the summary is the empty one: count 0, although the reset
  // count above is 1.
  EXPECT_EQ(only_resets.count, 0);
  EXPECT_FALSE(only_resets.has_grudges);
  // Without grudges the figure prints as a bare 0, not 0.0.
  EXPECT_EQ(format_grudge_figure(only_resets, only_resets.avg_grudge), "0");
  EXPECT_EQ(only_resets.trend, "neutral");
  EXPECT_TRUE(only_resets.keywords.empty());

  journal->add_record("一", 20, 20, {"加班", "烦"});
  journal->add_record("", 40, 40, {"背锅", "加班"});
  journal->record_reset();
  journal->add_record("三", 60.5, 60, {"烦"});
  const MoodSummary s = journal->get_today_mood_summary();
  // Once a complaint exists, resets are counted as well: three complaints and two resets.
  EXPECT_EQ(s.count, 5);
  // The mean leaves the resets out: (20 + 40 + 60.5) / 3 = 40.17, rounded to 40.2. Dividing by the
  // count of 5 would give 24.1.
  EXPECT_EQ(s.avg_grudge, 40.2);
  EXPECT_EQ(s.max_grudge, 60.5);
  EXPECT_EQ(format_grudge_figure(s, s.max_grudge), "60.5");
  // 加班 and 烦 both occur twice, so the one used first leads; 背锅 occurs once.
  EXPECT_THAT(s.keywords, ElementsAre("加班", "烦", "背锅"));
  EXPECT_EQ(journal->get_today_reset_count(), 2);
  EXPECT_THAT(texts_of(journal->get_today_records()),
              ElementsAre("reset", "一", "", "reset", "三"));
  EXPECT_EQ(journal->get_today_record_count(), 5u);
  // The complaint with an empty text is counted as a record but gives no text here, and neither do
  // the resets.
  EXPECT_THAT(journal->get_today_texts(), ElementsAre("一", "三"));
}

TEST_F(MoodHistoryTest, KeywordsKeepTheFiveMostFrequent) {
  auto journal = open();
  journal->add_record("a", 10, 10, {"g", "f", "e", "d"});
  journal->add_record("b", 10, 10, {"c", "b", "a", "a"});
  journal->add_record("c", 10, 10, {"d", "b"});
  // A repeat within one record counts too, so d, b and a have two each. Ties follow first use: d
  // comes before b and a, then g and f fill the last two places, leaving out e and c.
  EXPECT_THAT(journal->get_today_mood_summary().keywords, ElementsAre("d", "b", "a", "g", "f"));
}

TEST_F(MoodHistoryTest, CapKeepsTheNewest500) {
  JournalRecord seed = JournalRecord::array();
  for (int i = 0; i < 500; ++i) {
    seed.push_back({{"timestamp", "2024-04-01T00:00:00"},
                    {"date", "2024-04-01"},
                    {"text", std::to_string(i)},
                    {"grudge", 1.0},
                    {"level", 0},
                    {"keywords", JournalRecord::array()}});
  }
  // Seeds the file with exactly the cap, all on an earlier day, so the next two records must push
  // out old ones while today holds just those two.
  write_bytes(file(), format_journal(seed));
  auto journal = open();
  journal->add_record("501st", 10, 10, {});
  journal->record_reset();

  const auto saved = JournalRecord::parse(read_bytes(file()));
  ASSERT_EQ(saved.size(), 500u);
  // 500 + 2 records lose the two oldest, "0" and "1". The front is now "2" and the new pair sits
  // at indexes 498 and 499.
  EXPECT_EQ(saved.front()["text"], "2");
  EXPECT_EQ(saved[498]["text"], "501st");
  EXPECT_EQ(saved.back()["type"], "reset");
  EXPECT_EQ(journal->get_today_records().size(), 2u);
}

TEST_F(MoodHistoryTest, ClearRemovesOneDayOfBothKinds) {
  auto journal = open();
  set_day(1);
  journal->add_record("d1", 10, 10, {});
  journal->record_reset();
  set_day(2);
  journal->add_record("d2", 20, 20, {});
  journal->record_reset();

  // An explicit date is cleared whatever the clock says; today is 05-02 here. The reopened
  // journals below prove that the removal reached the file.
  journal->clear_today(Date{2024, 5, 1});
  EXPECT_THAT(texts_of(open()->get_today_records()), ElementsAre("d2", "reset"));
  set_day(1);
  EXPECT_TRUE(open()->get_today_records().empty());
  set_day(2);
  journal->clear_today();
  EXPECT_EQ(read_bytes(file()), "[]");
}

TEST_F(MoodHistoryTest, LenientRecordsAreReadAndKept) {
  // Odd value types under known keys are tolerated, unlike the unknown keys and nested values that
  // make a file unusable in a later test.
  const std::string odd = R"([
  {"date": "2024-05-01"},
  {"date": "2024-05-01", "grudge": "high", "keywords": "烦"},
  {"date": "2024-05-01", "grudge": 30, "keywords": ["累", 7], "text": 5},
  {"grudge": 99}
])";
  write_bytes(file(), odd);
  auto journal = open();
  const MoodSummary s = journal->get_today_mood_summary();
  // The record without a date belongs to no day, so it is not counted and its 99 does not become
  // the maximum.
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.max_grudge, 30.0);
  // Keywords given as a plain string are passed over, and so is the number inside the list.
  EXPECT_THAT(s.keywords, ElementsAre("累"));
  EXPECT_TRUE(journal->get_today_texts().empty());
  EXPECT_EQ(journal->get_today_reset_count(), 0);
  EXPECT_EQ(journal->get_today_record_count(), 3u);
  journal->record_reset();
  const auto saved = JournalRecord::parse(read_bytes(file()));
  // All four loaded records survive the save, with their odd values unchanged, followed by the new
  // reset.
  EXPECT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[1]["grudge"], "high");
}

// A save formats only the records it has not formatted before; whatever the history of the
// journal, the file must be exactly the whole journal in the file format.
TEST_F(MoodHistoryTest, EverySaveWritesTheWholeJournalInTheFileFormat) {
  write_bytes(file(), R"([{}, {"date": "2024-05-01", "grudge": "high", "keywords": [1, null]},
    {"level": 3.5, "keywords": []}, {"timestamp": false},
    {"date": "2024-04-30", "text": "line\nbreak"}])");
  auto journal = open();
  // The first four loaded records have neither text nor type, so texts_of labels them "?".
  std::vector<std::string> expected_texts = {"?", "?", "?", "?", "line\nbreak"};
  const auto check = [&](const char* after) {
    SCOPED_TRACE(after);
    const std::string bytes = read_bytes(file());
    const auto saved = JournalRecord::parse(bytes);
    // Formatting the parsed file again must give the same bytes, which pins the layout. That alone
    // would also accept a file with records missing, so the texts are compared as well.
    EXPECT_EQ(bytes, format_journal(saved));
    EXPECT_EQ(texts_of(std::vector<JournalRecord>(saved.begin(), saved.end())), expected_texts);
  };
  journal->add_record("一\n二", 10, 10, {"加班"});
  expected_texts.push_back("一\n二");
  check("an append to a loaded file");
  journal->record_reset();
  expected_texts.push_back("reset");
  check("a reset");
  // A long text is held only in the file, and copied from it at each later save ...
  std::string long_text = "\"引号\"\n";
  while (long_text.size() < 3 * 4096) long_text += "长";
  journal->add_record(long_text, 30, 30, {"烦"});
  expected_texts.push_back(long_text);
  check("a long text");
  // ... and read back whole from there.
  const auto today = journal->get_today_records();
  ASSERT_FALSE(today.empty());
  EXPECT_EQ(today.back()["text"], long_text);
  EXPECT_EQ(today.back()["keywords"], JournalRecord({"烦"}));
  EXPECT_EQ(today.back()["grudge"], 30.0);
  EXPECT_THAT(journal->get_today_mood_summary().keywords, ::testing::Contains("烦"));
  journal->record_reset();
  expected_texts.push_back("reset");
  check("a save after the long text");
  journal->clear_today(Date{2024, 4, 30});
  // Index 4 is the one record dated 04-30. The undated ones before it stay, because a clear
  // removes matching dates only.
  expected_texts.erase(expected_texts.begin() + 4);
  check("a clear of another day");
  // As many appends as the cap push out everything saved earlier, the long text included.
  for (int i = 0; i < 500; ++i) journal->add_record(std::to_string(i), 20, 20, {});
  expected_texts.clear();
  for (int i = 0; i < 500; ++i) expected_texts.push_back(std::to_string(i));
  check("the cap");
  journal->clear_today();
  EXPECT_EQ(read_bytes(file()), "[]");
}

TEST_F(MoodHistoryTest, UnusableFileIsMovedAsideNotOverwritten) {
  // These break the rules of the loader in different ways: syntax, encoding, the outer type, or
  // what a record may contain. The two deeply nested inputs must end like the rest, where a reader
  // that recursed once per level could run out of stack.
  const std::pair<const char*, std::string> cases[] = {
      {"broken JSON", "[{\"date\": \"2024-05-01\","},
      {"not UTF-8", "[\"\xff\xfe\"]"},
      {"not a list", "{\"date\": \"2024-05-01\"}"},
      {"empty file", ""},
      {"a record that is not an object", "[{\"date\": \"2024-05-01\"}, 42]"},
      {"an unknown key", "[{\"date\": \"2024-05-01\", \"mood\": 1}]"},
      {"a nested value", "[{\"text\": {\"a\": 1}}]"},
      {"a list outside keywords", "[{\"text\": [\"a\"]}]"},
      {"nested keywords", "[{\"keywords\": [[\"烦\"]]}]"},
      {"20,000 levels deep", std::string(20000, '[') + std::string(20000, ']')},
      {"deep inside a record",
       "[{\"keywords\": " + std::string(60000, '[') + std::string(60000, ']') + "}]"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // While this folder exists, the journal's bare name resolves inside it, so each case starts
    // without the files of the one before. After the loop the fixture's folder is used again.
    testing::TempDataDir dir;
    write_bytes(dir.path() / "mood_history.json", bytes);
    ::testing::internal::CaptureStderr();
    MoodHistory journal("mood_history.json", clock);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The suffix is the clock's date and time, 2024-05-01 09:30:00.
    const auto aside = dir.path() / "mood_history.json.broken-20240501_093000";
    EXPECT_TRUE(journal.get_today_records().empty());
    EXPECT_EQ(read_bytes(aside), bytes);
    EXPECT_THAT(err, HasSubstr(aside.string()));
    // The notice is a single line that names the new path.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    journal.add_record("new", 10, 10, {});
    // The next save starts a fresh list instead of adding to the damaged content, and the file set
    // aside stays as it was.
    EXPECT_EQ(JournalRecord::parse(read_bytes(dir.path() / "mood_history.json")).size(), 1u);
    EXPECT_EQ(read_bytes(aside), bytes);
  }

  // A folder in the journal's place, and a second broken file within the same second.
  std::filesystem::create_directory(file());
  write_bytes(file() / "inside", "keep");
  // Occupies the name that this second would produce, so the move has to choose another one.
  write_bytes(file("mood_history.json.broken-20240501_093000"), "earlier");
  ::testing::internal::CaptureStderr();
  auto journal = open();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes(file("mood_history.json.broken-20240501_093000")), "earlier");
  // The suffix -2 avoids replacing the earlier file, and the folder is moved with its contents.
  EXPECT_EQ(read_bytes(file("mood_history.json.broken-20240501_093000-2") / "inside"), "keep");
  journal->record_reset();
  EXPECT_EQ(JournalRecord::parse(read_bytes(file())).size(), 1u);
}

TEST_F(MoodHistoryTest, FailedSaveKeepsTheOldFileAndTheChangeInMemory) {
  auto journal = open();
  journal->add_record("kept", 10, 10, {});
  const std::string before = read_bytes(file());

  ::testing::internal::CaptureStderr();
  {
#ifdef _WIN32  // no disk to fill there, but a program holding the file makes the save fail
    const testing::HeldOpen held(file());
#else
    // The new record adds more than 4096 bytes, so a limit 100 bytes above the old size stops the
    // write partway. The surrounding block ends the limit before the next save.
    const testing::FileSizeLimit limit(before.size() + 100);
#endif
    journal->add_record("不该出现在日志里" + std::string(4096, 'y'), 20, 20, {});
  }
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_THAT(said, HasSubstr(file().string()));
#ifdef _WIN32
  EXPECT_TRUE(testing::HeldOpen::explains(said)) << said;
#else
  EXPECT_THAT(said, HasSubstr(std::make_error_code(std::errc::file_too_large).message()));
#endif
  // The error output goes where others may read it, so it names the file but must not quote what
  // the user wrote.
  EXPECT_THAT(said, Not(HasSubstr("不该出现在日志里")));
  // A failed save leaves the previous file intact and no temporary file behind, while the unsaved
  // record stays readable in memory.
  EXPECT_EQ(read_bytes(file()), before);
  EXPECT_FALSE(std::filesystem::exists(file("mood_history.json.tmp")));
  EXPECT_EQ(journal->get_today_records().size(), 2u);
  journal->record_reset();  // the next save carries every change
  EXPECT_EQ(open()->get_today_records().size(), 3u);
}

// Long records are held in the file, not in memory: read back exactly (text and keywords)
// after saves that move them in the file, a failed save, a reload and a file not in the
// journal's own layout.
TEST_F(MoodHistoryTest, LongRecordsLiveInTheFileAndReadBackExactly) {
  // The number makes each text different, so a record read from another one's place in the file
  // would show.
  const auto long_text = [](int i) {
    std::string t = "第" + std::to_string(i) + "条 \"引号\"\n";
    while (t.size() < 64 * 1024) t += "加班烦";
    return t;
  };
  // One retained 64 KiB text would break this bound, so passing it means that no long text stays
  // in memory.
  constexpr std::size_t HELD_BOUND = 16 * 1024;  // far below one long record
  std::vector<std::string> expected;
  const auto check = [&](const MoodHistory& journal, const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(texts_of(journal.get_today_records()), expected);
    EXPECT_THAT(journal.get_today_mood_summary().keywords, ElementsAre("加班", "烦"));
    const std::string bytes = read_bytes(file());
    EXPECT_EQ(bytes, format_journal(JournalRecord::parse(bytes)));
  };
  auto journal = open();
  set_day(1);
  // It is first in the file, so removing it shifts the position of each later record.
  journal->add_record(long_text(100), 10, 10, {"昨天"});  // cleared below, moving the rest
  set_day(2);
  for (int i = 0; i < 6; ++i) {
    journal->add_record(long_text(i), 10, 10, {"加班", "烦"});
    journal->add_record("短" + std::to_string(i), 20, 20, {});
    expected.push_back(long_text(i));
    expected.push_back("短" + std::to_string(i));
  }
  EXPECT_LT(journal->get_held_text_bytes(), HELD_BOUND);
  check(*journal, "appends");
  journal->clear_today(Date{2024, 5, 1});
  // This second save has to copy the long texts from their new positions; positions left over from
  // before the clear would give wrong text.
  journal->record_reset();
  expected.push_back("reset");
  check(*journal, "saves after every record moved in the file");

  const std::string before = read_bytes(file());
  {
#ifdef _WIN32
    const testing::HeldOpen held(file());
#else
    const testing::FileSizeLimit limit(before.size() + 100);
#endif
    journal->add_record(long_text(6), 30, 30, {"加班", "烦"});
  }
  // Stops here if the save went through after all, since the memory checks below rest on its
  // failure.
  ASSERT_EQ(read_bytes(file()), before);
  expected.push_back(long_text(6));
  EXPECT_EQ(texts_of(journal->get_today_records()), expected);  // the old file's and memory's
  EXPECT_GT(journal->get_held_text_bytes(), 64 * 1024u);  // the unsaved record waits in memory
  journal->record_reset();
  expected.push_back("reset");
  // Once a save has put the waiting text in the file, its memory is released.
  EXPECT_LT(journal->get_held_text_bytes(), HELD_BOUND);
  check(*journal, "a save after a failed one");

  auto again = open();
  EXPECT_LT(again->get_held_text_bytes(), HELD_BOUND);
  check(*again, "a reload");
  again->record_reset();
  expected.push_back("reset");
  check(*again, "a save after a reload");

  // Written by another hand: read whole, held until the first save puts it in the layout.
  JournalRecord foreign_record = JournalRecord::object();
  foreign_record["date"] = "2024-05-02";
  foreign_record["text"] = long_text(7);
  foreign_record["grudge"] = 10.0;
  foreign_record["keywords"] = JournalRecord::array({"加班", "烦"});
  // dump() without an indent writes a single line, which is valid JSON but not the journal's
  // layout, so the long text can't be copied from it as it stands.
  write_bytes(file(), JournalRecord::array({foreign_record}).dump());
  expected = {long_text(7)};
  auto foreign = open();
  EXPECT_EQ(texts_of(foreign->get_today_records()), expected);
  foreign->record_reset();
  expected.push_back("reset");
  EXPECT_LT(foreign->get_held_text_bytes(), HELD_BOUND);
  check(*foreign, "a save of a file in another layout");

  // A file removed behind the journal's back: the next save still writes every record, the
  // long one with what memory holds of it.
  std::filesystem::remove(file());
  ::testing::internal::CaptureStderr();
  foreign->add_record("after", 10, 10, {});
  // The long text went with the removed file, so the save reports how many records are affected.
  // The date was still in memory, which is why the record appears under today, labelled "?" for
  // want of a text.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("1 long record(s)"));
  EXPECT_THAT(texts_of(open()->get_today_records()), ElementsAre("?", "reset", "after"));
}

}  // namespace
}  // namespace vexling
