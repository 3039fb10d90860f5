/*
 * Checks the report built from two sources: daily summary rows from the database and the journal
 * records of the current day. mood_days joins them into MoodDay entries, oldest first;
 * mood_figures reduces a period of those to counts and frequent keywords, and history_csv writes
 * them as text. The tests share one table of rows, so its dates and values decide most of the
 * expected numbers. The CSV is also read back by Python as an independent reader.
 */
#include "core/mood_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/temp_dir.h"

namespace vexling {
namespace {

using ::testing::ElementsAre;

// Varies just the columns that the report tests care about and fills the others with fixed values.
// Keywords are one comma-separated string, as in the table.
Record row(const char* date, std::int64_t count, double avg, double max, const char* keywords,
           const char* summary) {
  return Record{{"id", std::int64_t{1}},    {"user_id", "u"},    {"date", date},
                {"summary", summary},       {"avg_grudge", avg}, {"max_grudge", max},
                {"complaint_count", count}, {"created_at", ""},  {"keywords", keywords}};
}

JournalRecord complaint(const char* date, double grudge, std::vector<std::string> keywords) {
  return JournalRecord{{"timestamp", std::string(date) + "T10:00:00"},
                       {"date", date},
                       {"text", "x"},
                       {"grudge", grudge},
                       {"level", 10},
                       {"keywords", keywords}};
}

// Has a date and a type but no grudge, so it must not add a complaint to its day.
JournalRecord reset(const char* date) {
  return JournalRecord{
      {"timestamp", std::string(date) + "T11:00:00"}, {"date", date}, {"type", "reset"}};
}

// Holds quotes, a comma and a line break, the three things that force quoting in CSV.
const char* const TRICKY_SUMMARY = "老板说\"再改一版\",\n我：好的";

// Newest first, as get_daily_mood_history gives them: a high-day run 05-01..05-03 (70.0 is
// high), a gap on 05-04, a row from before the keywords column, a row with a broken date.
std::vector<Record> table() {
  // The row dated month 13 must be dropped. Its 99.0 would stand out in the figures if it were let
  // through.
  return {row("2024-05-05", 1, 10.0, 10.0, "", "还算平静的一天"),
          row("2024-13-01", 9, 99.0, 99.0, "坏", "broken date"),
          row("2024-05-03", 2, 45.25, 75.0, "开会,背锅", TRICKY_SUMMARY),
          row("2024-05-02", 1, 80.0, 85.0, "背锅", "暴怒的一天"),
          row("2024-05-01", 3, 12.25, 70.0, "加班,开会", "有些不爽的一天，关键词：加班")};
}

std::vector<std::string> dates_of(const std::vector<MoodDay>& days) {
  std::vector<std::string> out;
  for (const MoodDay& d : days) out.push_back(iso_date(d.date));
  return out;
}

TEST(MoodReport, DaysFromRowsOldestFirstAndTodayFromTheJournal) {
  // Today holds only a cool-down (and an older day's complaint): no entry for today.
  const std::vector<JournalRecord> cool_down = {complaint("2024-05-06", 50.0, {"烦"}),
                                                reset("2024-05-07")};
  const std::vector<MoodDay> days = mood_days(table(), cool_down, {2024, 5, 7});
  // The rows come out reversed, without the broken date and without a filler entry for the gap on
  // 05-04.
  EXPECT_THAT(dates_of(days), ElementsAre("2024-05-01", "2024-05-02", "2024-05-03", "2024-05-05"));
  EXPECT_EQ(days[2], (MoodDay{{2024, 5, 3}, 2, 45.25, 75.0, {"开会", "背锅"}, TRICKY_SUMMARY}));
  // An empty keywords column means no keywords, not one empty keyword.
  EXPECT_TRUE(days[3].keywords.empty());

  // Today's complaints so far, beside a reset, are today's live entry.
  const std::vector<JournalRecord> live = {complaint("2024-05-07", 12.5, {"加班", "烦"}),
                                           reset("2024-05-07"),
                                           complaint("2024-05-07", 64.5, {"烦"})};
  const std::vector<MoodDay> with_today = mood_days(table(), live, {2024, 5, 7});
  ASSERT_EQ(with_today.size(), 5u);
  // The reset is left out: two complaints, with mean (12.5 + 64.5) / 2 = 38.5. 烦 occurs twice and
  // so leads, although 加班 was used first.
  EXPECT_EQ(with_today.back(), (MoodDay{{2024, 5, 7}, 2, 38.5, 64.5, {"烦", "加班"}, ""}));

  // A day summarised before and complained about since: merged as the next summary will.
  const std::vector<JournalRecord> again = {complaint("2024-05-03", 90.0, {"背锅", "甩锅"}),
                                            complaint("2024-05-03", 15.0, {"甩锅"})};
  const std::vector<MoodDay> merged = mood_days(table(), again, {2024, 5, 3});
  ASSERT_EQ(merged.size(), 4u);
  // Weights the stored mean by its two complaints: (90.5 + 105) / 4 = 48.875. The maximum rises
  // from 75 to 90 and the stored summary stays. 背锅 has one stored and one new use, 甩锅 two new ones
  // and 开会 one stored, which gives the order.
  EXPECT_EQ(merged[2], (MoodDay{{2024, 5, 3},
                                4,
                                (45.25 * 2 + 90.0 + 15.0) / 4,
                                90.0,
                                {"背锅", "甩锅", "开会"},
                                TRICKY_SUMMARY}));
}

TEST(MoodReport, FiguresOfAPeriod) {
  const std::vector<MoodDay> days = mood_days(table(), {}, {2024, 5, 7});
  // A day is high by its maximum, not its mean: 05-01 averages 12.25 but reaches 70.0. Starting at
  // 05-02 cuts that day off, so both the high days and the run drop from 3 to 2. A period holding
  // just the gap day gives zeros and no keywords.
  struct Case {
    Date first, last;
    int complaint_days, high_days, longest_run;
    std::vector<std::string> keywords;
  };
  const Case cases[] = {
      // 开会 and 背锅 tie at two days: the one used first comes first.
      {{2024, 5, 1}, {2024, 5, 7}, 4, 3, 3, {"开会", "背锅", "加班"}},
      {{2024, 5, 2}, {2024, 5, 7}, 3, 2, 2, {"背锅", "开会"}},
      {{2024, 5, 4}, {2024, 5, 4}, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const MoodFigures f = mood_figures(days, c.first, c.last);
    EXPECT_EQ(f.complaint_days, c.complaint_days) << iso_date(c.first);
    EXPECT_EQ(f.high_days, c.high_days) << iso_date(c.first);
    EXPECT_EQ(f.longest_run, c.longest_run) << iso_date(c.first);
    EXPECT_EQ(f.keywords, c.keywords) << iso_date(c.first);
  }
  // Only the five most frequent words of the period.
  std::vector<MoodDay> wordy = {{{2024, 1, 1}, 1, 1, 1, {"a", "b", "c", "d", "e", "f"}, ""},
                                {{2024, 1, 3}, 1, 1, 1, {"f"}, ""}};
  // f is used on two days and moves to the front. The rest tie at one and keep their order, so e
  // is the word that falls outside the five.
  EXPECT_THAT(mood_figures(wordy, {2024, 1, 1}, {2024, 1, 31}).keywords,
              ElementsAre("f", "a", "b", "c", "d"));
}

// Python's csv module reading the file back: one JSON list of rows.
std::string python_rows(const std::filesystem::path& file) {
  // utf-8-sig removes the byte order mark, which would otherwise stick to the first column name.
  // newline="" leaves line breaks to the csv module, so a break inside a quoted field survives.
  // JSON output then carries such fields back unambiguously.
  const std::string cmd =
      "python3 -c 'import csv,json,sys; "
      "print(json.dumps(list(csv.reader(open(sys.argv[1], encoding=\"utf-8-sig\", "
      "newline=\"\"))), ensure_ascii=False))' '" +
      file.string() + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  return pclose(pipe) == 0 ? out : "python failed";
}

TEST(MoodReport, CsvTextAndWhatASecondReaderSees) {
  const std::vector<MoodDay> days =
      mood_days(table(), {complaint("2024-05-07", 12.75, {"烦"})}, {2024, 5, 7});
  const std::string csv = history_csv(days);
  // Figures are rounded half to even, so 12.25 gives 12.2 and 12.75 gives 12.8. The level is the
  // maximum rounded to tens by the same rule: 85 and 75 both give 80. Keywords are joined with 、,
  // which needs no quoting, unlike a comma. Rows end in CR LF, while the break inside the quoted
  // summary stays a plain LF.
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "date,complaint_count,avg_grudge,max_grudge,level,keywords,summary\r\n"
            "2024-05-01,3,12.2,70.0,70,加班、开会,有些不爽的一天，关键词：加班\r\n"
            "2024-05-02,1,80.0,85.0,80,背锅,暴怒的一天\r\n"
            "2024-05-03,2,45.2,75.0,80,开会、背锅,\"老板说\"\"再改一版\"\",\n我：好的\"\r\n"
            "2024-05-05,1,10.0,10.0,10,,还算平静的一天\r\n"
            "2024-05-07,1,12.8,12.8,10,烦,\r\n");
  // Without any days the mark and the header are still written, so the result is a valid table
  // with no rows.
  EXPECT_EQ(history_csv({}),
            "\xEF\xBB\xBF"
            "date,complaint_count,avg_grudge,max_grudge,level,keywords,summary\r\n");

#ifdef _WIN32
  // The text comparisons above have already run by now; the skip leaves out just the reading back.
  GTEST_SKIP() << "the second reader is python3 through popen, which Windows lacks";
#endif
  testing::TempDir dir;
  const auto file = dir.path() / "history.csv";
  std::ofstream(file, std::ios::binary) << csv;
  // Parsing with exceptions turned off yields a discarded value for bad input. The is_array check
  // then fails and prints what Python said.
  const auto rows = nlohmann::json::parse(python_rows(file), nullptr, false);
  ASSERT_TRUE(rows.is_array()) << python_rows(file);
  // One header and five days, so rows[3] is 05-03 and rows[4] is 05-05, the day without keywords.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], nlohmann::json({"date", "complaint_count", "avg_grudge", "max_grudge", "level",
                                     "keywords", "summary"}));
  EXPECT_EQ(rows[3], nlohmann::json(
                         {"2024-05-03", "2", "45.2", "75.0", "80", "开会、背锅", TRICKY_SUMMARY}));
  EXPECT_EQ(rows[4][5], "");
}

}  // namespace
}  // namespace vexling
