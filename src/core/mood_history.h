#pragma once
// A small JSON journal of complaints and resets, and the current day's figures from it.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/mood_summary.h"
#include "util/clock.h"

namespace vexling {

// One journal record: a JSON object (timestamp, date, text, grudge, level, keywords for a
// complaint; timestamp, date, type "reset" for a reset). Records read from the file may
// lack keys.
using JournalRecord = nlohmann::ordered_json;

inline constexpr std::size_t JOURNAL_CAP = 500;

class MoodHistory {
 public:
  // file_name is resolved in data_dir(). A file that cannot be used is moved aside to
  // "<name>.broken-YYYYMMDD_HHMMSS" and the journal starts empty.
  explicit MoodHistory(const std::string& file_name = "mood_history.json",
                       std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

  void add_record(const std::string& text, double grudge, int level,
                  const std::vector<std::string>& keywords);
  void record_reset();

  std::vector<JournalRecord> get_today_records() const;
  // get_today_records().size() without copying the records.
  std::size_t get_today_record_count() const;
  MoodSummary get_today_mood_summary() const;
  std::vector<std::string> get_today_texts() const;
  // Removes every record of the day (today when not given), of both kinds.
  void clear_today(std::optional<Date> day = std::nullopt);
  int get_today_reset_count() const;
  // Bytes of formatted records held in memory: those of short records, and those of long
  // ones until a save has put them in the file.
  std::size_t get_held_text_bytes() const;

 private:
  void _load();
  void _move_aside(const std::string& why) const;
  JournalRecord _stamped() const;
  JournalRecord _complaint(const std::string& text, double grudge, int level,
                           const std::vector<std::string>& keywords) const;
  // A record with its lines in the file once saved, so that a save of the full journal
  // formats one new record instead of all 500. A long record is held slim: the record without
  // its text and keywords, enough for the day's count and resets, and beside it either its
  // lines (until a save has put them in the file) or where they lie in the file; the whole
  // record is read back from its lines when asked for.
  struct Entry {
    JournalRecord record;
    std::string text;
    bool slim = false;
    std::uint64_t offset = 0;  // of its lines in the file, once saved
    std::uint64_t length = 0;  // of a slim record's lines in the file, 0 while only in text
  };
  static Entry _formatted(JournalRecord record);
  void _append(JournalRecord record);
  // A failure is said on standard error; memory keeps the change and the next save carries it.
  void _save();
  JournalRecord _whole(const Entry& entry) const;

  std::filesystem::path _path;
  std::shared_ptr<const Clock> _clock;
  std::deque<Entry> _entries;
};

// The journal file's text: 2-space indent, non-ASCII written as itself, "[]" when empty.
std::string format_journal(const nlohmann::ordered_json& records);

}  // namespace vexling
