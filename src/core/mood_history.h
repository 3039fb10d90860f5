#pragma once
// A small JSON journal of complaints and resets, and the current day's figures from it.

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
  MoodSummary get_today_mood_summary() const;
  std::vector<std::string> get_today_texts() const;
  // Removes every record of the day (today when not given), of both kinds.
  void clear_today(std::optional<Date> day = std::nullopt);
  int get_today_reset_count() const;

 private:
  void _load();
  void _move_aside(const std::string& why) const;
  JournalRecord _stamped() const;
  void _append(JournalRecord record);
  // Failures are ignored: memory keeps the change and the next save carries it.
  void _save() const;

  std::filesystem::path _path;
  std::shared_ptr<const Clock> _clock;
  nlohmann::ordered_json _records = nlohmann::ordered_json::array();
};

// The journal file's text: 2-space indent, non-ASCII written as itself, "[]" when empty.
std::string format_journal(const nlohmann::ordered_json& records);

}  // namespace vexling
