/*
 * Builds one entry per day from stored rows and today's journal, then derives period figures and
 * CSV text from those entries. mood_days collects the rows in a map keyed by date, merges today's
 * grudges and keywords into it, and returns the days oldest first. mood_figures depends on that
 * order to find runs of consecutive days, while history_csv writes the days in whatever order it
 * gets. Nothing is kept between calls.
 */
#include "core/mood_report.h"

#include <algorithm>
#include <map>

#include "config.h"
#include "core/keyword_rank.h"
#include "core/user_db.h"
#include "util/number.h"

namespace vexling {

namespace {

// Today's complaints in the journal: grudges and keyword occurrences in journal order.
struct Batch {
  std::vector<double> grudges;
  std::vector<std::string> words;
};

Batch todays_batch(const std::vector<JournalRecord>& journal, const Date& today) {
  const std::string day = iso_date(today);
  Batch batch;
  for (const JournalRecord& record : journal) {
    if (!record.is_object()) continue;
    // A date that is not a string compares unequal to day, so such a record is skipped too.
    if (const auto date = record.find("date"); date == record.end() || *date != day) continue;
    const auto grudge = record.find("grudge");
    if (grudge == record.end() || !grudge->is_number()) continue;  // a reset
    batch.grudges.push_back(grudge->get<double>());
    if (const auto words = record.find("keywords"); words != record.end() && words->is_array()) {
      for (const JournalRecord& word : *words) {
        if (word.is_string()) batch.words.push_back(word.get<std::string>());
      }
    }
  }
  return batch;
}

// The batch added to the day as the same-day summary merges it: counts summed, the average
// weighted by count, the larger peak, the day's earlier words ahead of the batch's.
void add_batch(MoodDay& day, const Batch& batch) {
  // Undoes the average to get the day's total back: an average of 40 over 2 complaints gives 80,
  // and one new grudge of 70 makes 150 over 3, so 50.
  double sum = day.avg_grudge * static_cast<double>(day.complaint_count);
  for (const double g : batch.grudges) {
    sum += g;
    day.max_grudge = std::max(day.max_grudge, g);
    ++day.complaint_count;
  }
  // The batch must hold a grudge: on a new day the count starts at 0, and only the loop above
  // makes it a valid divisor.
  day.avg_grudge = sum / static_cast<double>(day.complaint_count);
  std::vector<std::string> words = day.keywords;
  words.insert(words.end(), batch.words.begin(), batch.words.end());
  day.keywords = most_frequent(words, DAY_KEYWORDS);
}

// One CSV field, quoted when it holds a comma, a quote or a line break (RFC 4180).
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : separator) + word;
  return out;
}

}  // namespace

std::vector<MoodDay> mood_days(const std::vector<Record>& rows,
                               const std::vector<JournalRecord>& journal, const Date& today) {
  std::map<Date, MoodDay> days;
  for (const Record& row : rows) {
    const std::optional<Date> date = parse_iso_date(row.text("date"));
    if (!date) continue;
    // Assignment by date: when two rows share a date, the later one in rows wins.
    days[*date] = MoodDay{*date,
                          row.integer("complaint_count"),
                          row.real("avg_grudge"),
                          row.real("max_grudge"),
                          split_keywords(row.text("keywords")),
                          row.text("summary")};
  }
  // Tested before days[today] is touched, because operator[] would create an empty entry for a day
  // with nothing but resets.
  if (const Batch batch = todays_batch(journal, today); !batch.grudges.empty()) {
    MoodDay& day = days[today];
    day.date = today;
    add_batch(day, batch);
  }
  std::vector<MoodDay> ordered;
  ordered.reserve(days.size());
  for (auto& [date, day] : days) ordered.push_back(std::move(day));
  return ordered;
}

MoodFigures mood_figures(const std::vector<MoodDay>& days, const Date& first, const Date& last) {
  MoodFigures figures;
  std::vector<std::string> words;
  long previous = 0;
  int run = 0;
  for (const MoodDay& day : days) {  // oldest first
    // A skipped day leaves previous alone, so it breaks a run: complaints on days 3 and 5 around
    // an empty day 4 give two runs of 1.
    if (day.date < first || last < day.date || day.complaint_count <= 0) continue;
    ++figures.complaint_days;
    if (day.max_grudge >= HIGH_DAY_GRUDGE) ++figures.high_days;
    const long n = days_from_civil(day.date);
    // Days 3, 4 and 6 give runs of 1, 2 and 1. The run > 0 test keeps the initial previous of 0
    // from passing for a real day.
    run = run > 0 && n == previous + 1 ? run + 1 : 1;
    previous = n;
    figures.longest_run = std::max(figures.longest_run, run);
    words.insert(words.end(), day.keywords.begin(), day.keywords.end());
  }
  figures.keywords = most_frequent(words, PERIOD_KEYWORDS);
  return figures;
}

std::string history_csv(const std::vector<MoodDay>& days) {
  std::string csv =
      "\xEF\xBB\xBF"
      "date,complaint_count,avg_grudge,max_grudge,level,keywords,summary\r\n";
  for (const MoodDay& day : days) {
    csv += iso_date(day.date) + ',' + std::to_string(day.complaint_count) + ',' +
           format1(day.avg_grudge) + ',' + format1(day.max_grudge) + ',' +
           std::to_string(level_for_grudge(day.max_grudge)) + ',' +
           csv_field(joined(day.keywords, "、")) + ',' + csv_field(day.summary) + "\r\n";
  }
  return csv;
}

}  // namespace vexling
