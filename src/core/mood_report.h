#pragma once
// The mood history as a user looks back on it: one entry per day from the stored daily
// summaries plus today's live figures from the journal, the figures of a period, and the
// whole history as a CSV file.

#include <cstdint>
#include <string>
#include <vector>

#include "core/mood_history.h"
#include "core/record.h"
#include "util/clock.h"

namespace vexling {

struct MoodDay {
  Date date;
  std::int64_t complaint_count = 0;
  double avg_grudge = 0.0;
  double max_grudge = 0.0;
  std::vector<std::string> keywords;  // most frequent first
  std::string summary;

  friend bool operator==(const MoodDay&, const MoodDay&) = default;
};

// One entry per day that has a daily_mood row (rows as get_daily_mood_history returns them,
// in any order; a row whose date does not parse is left out), oldest first. Today's journal
// records (records of other days are skipped) add today when they hold a complaint, merged
// into today's row when the day was summarised before; resets alone add nothing.
std::vector<MoodDay> mood_days(const std::vector<Record>& rows,
                               const std::vector<JournalRecord>& journal, const Date& today);

inline constexpr std::size_t PERIOD_KEYWORDS = 5;

struct MoodFigures {
  int complaint_days = 0;
  int high_days = 0;                  // peak at least HIGH_DAY_GRUDGE
  int longest_run = 0;                // consecutive calendar days with complaints
  std::vector<std::string> keywords;  // the most frequent over the days' keyword lists
};

// The figures of the days from first to last, both included.
MoodFigures mood_figures(const std::vector<MoodDay>& days, const Date& first, const Date& last);

// The days as a spreadsheet opens them: UTF-8 with a byte-order mark, CRLF line ends, RFC 4180
// quoting, the header date,complaint_count,avg_grudge,max_grudge,level,keywords,summary;
// grudges with one decimal, level of the day's peak, keywords joined with "、".
std::string history_csv(const std::vector<MoodDay>& days);

}  // namespace vexling
