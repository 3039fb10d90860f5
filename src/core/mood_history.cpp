#include "core/mood_history.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>
#include <system_error>

#include "core/atomic_file.h"
#include "core/keyword_rank.h"
#include "util/number.h"
#include "util/paths.h"
#include "util/utf8.h"

namespace vexling {

namespace {

constexpr std::size_t SUMMARY_KEYWORDS = 5;
// Records formatted up to this size are kept both formatted and parsed.
constexpr std::size_t SLIM_ABOVE_BYTES = 4096;

bool is_of_day(const JournalRecord& record, const std::string& day) {
  if (!record.is_object()) return false;
  const auto it = record.find("date");
  return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == day;
}

// The bytes of a record's text, 0 when it has none.
std::size_t text_size(const JournalRecord& record) {
  if (!record.is_object()) return 0;
  const auto t = record.find("text");
  return t != record.end() && t->is_string() ? t->get_ref<const std::string&>().size() : 0;
}

double mean(const std::vector<double>& values, std::size_t from, std::size_t to) {
  return std::accumulate(values.begin() + static_cast<std::ptrdiff_t>(from),
                         values.begin() + static_cast<std::ptrdiff_t>(to), 0.0) /
         static_cast<double>(to - from);
}

std::string trend_of(const std::vector<double>& grudges) {
  const std::size_t n = grudges.size();
  if (n < 2) return "neutral";
  const std::size_t h = n / 2;
  const double change = mean(grudges, h, n) - mean(grudges, 0, h);
  if (change > 10) return "escalating";
  if (change < -10) return "cooling";
  return "stable";
}

// A record as an element of the file's array: its own layout, every line indented one level.
// JSON escapes line breaks inside strings, so every '\n' of the dump is a layout break.
std::string element_text(const JournalRecord& record) {
  const std::string own = format_journal(record);
  std::string out = "  ";
  out.reserve(own.size() + own.size() / 8);
  for (const char c : own) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

// The journal array (depth 0) holds records (1) whose keyword lists (2) hold words.
constexpr int MAX_JOURNAL_DEPTH = 2;

// A record as the journal writes one: a flat object of the known keys, only "keywords" a
// list (of plain values). Types are read leniently, and a record may lack any key.
bool is_journal_record(const JournalRecord& record) {
  if (!record.is_object()) return false;
  for (const auto& [key, value] : record.items()) {
    const bool known = key == "timestamp" || key == "date" || key == "text" || key == "grudge" ||
                       key == "level" || key == "keywords" || key == "type";
    if (!known) return false;
    if (value.is_object()) return false;
    if (value.is_array() &&
        (key != "keywords" ||
         !std::all_of(value.begin(), value.end(), [](const auto& w) { return w.is_primitive(); }))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string format_journal(const nlohmann::ordered_json& records) {
  return records.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

MoodHistory::MoodHistory(const std::string& file_name, std::shared_ptr<const Clock> clock)
    : _path(data_dir() / path_from_utf8(file_name)), _clock(std::move(clock)) {
  _load();
}

void MoodHistory::_load() {
  std::error_code ec;
  if (!std::filesystem::exists(_path, ec)) return;
  std::string bytes;
  try {
    std::ifstream in(_path, std::ios::binary);
    in.exceptions(std::ios::badbit);
    if (!in) return _move_aside("cannot be read");
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  } catch (const std::exception&) {
    return _move_aside("cannot be read");  // a folder in its place, an I/O error
  }
  if (!utf8::is_valid(bytes)) return _move_aside("is not UTF-8");
  // Nothing deeper than a record's keyword list is kept: the parser drops deeper values as
  // it meets them, so a deeply nested file costs neither time nor memory.
  bool too_deep = false;
  auto parsed = nlohmann::ordered_json::parse(
      bytes,
      [&too_deep](int depth, nlohmann::ordered_json::parse_event_t event,
                  nlohmann::ordered_json&) {
        using Event = nlohmann::ordered_json::parse_event_t;
        const bool opens = event == Event::object_start || event == Event::array_start;
        if (opens && depth > MAX_JOURNAL_DEPTH) too_deep = true;
        return !too_deep;
      },
      false);
  if (parsed.is_discarded() && !too_deep) return _move_aside("is not JSON");
  if (too_deep) return _move_aside("is nested too deeply");
  if (!parsed.is_array()) return _move_aside("is not a list of records");
  if (!std::all_of(parsed.begin(), parsed.end(), is_journal_record)) {
    return _move_aside("holds something that is not a record");
  }
  for (JournalRecord& record : parsed) _entries.push_back({std::move(record), {}});
}

// An unusable journal is kept for the user instead of being overwritten by the next save.
void MoodHistory::_move_aside(const std::string& why) const {
  const LocalDateTime t = _clock->now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string aside = path_to_utf8(_path) + ".broken-" + stamp;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(path_from_utf8(aside), ec); ++n) {
    aside = path_to_utf8(_path) + ".broken-" + stamp + "-" + std::to_string(n);
  }
  std::filesystem::rename(_path, path_from_utf8(aside), ec);
  if (ec) {
    std::cerr << "mood journal " << path_to_utf8(_path) << " " << why
              << " and could not be moved aside: " << ec.message() << "\n";
  } else {
    std::cerr << "mood journal " << path_to_utf8(_path) << " " << why << "; moved aside to "
              << aside << "\n";
  }
}

JournalRecord MoodHistory::_stamped() const {
  const LocalDateTime now = _clock->now();
  JournalRecord record = JournalRecord::object();
  record["timestamp"] = iso_timestamp(now);
  record["date"] = iso_date(now.date());
  return record;
}

JournalRecord MoodHistory::_complaint(const std::string& text, double grudge, int level,
                                      const std::vector<std::string>& keywords) const {
  JournalRecord record = _stamped();
  // Invalid UTF-8 is stored as U+FFFD, exactly as the file will hold it.
  record["text"] = utf8::sanitize(text);
  record["grudge"] = round1(grudge);
  record["level"] = level;
  JournalRecord words = JournalRecord::array();
  for (const std::string& k : keywords) words.push_back(utf8::sanitize(k));
  record["keywords"] = std::move(words);
  return record;
}

void MoodHistory::_append(JournalRecord record) {
  _entries.push_back({std::move(record), {}});
  while (_entries.size() > JOURNAL_CAP) _entries.pop_front();
}

std::string MoodHistory::_file_text() {
  if (_entries.empty()) return "[]";
  std::string out = "[\n";
  std::size_t size = 4;
  for (const Entry& e : _entries) {
    size += 2 + (e.text.empty() ? text_size(e.record) + 256 : e.text.size());
  }
  out.reserve(size);  // one buffer, also for a journal of long texts
  for (Entry& e : _entries) {
    if (out.size() > 2) out += ",\n";
    if (!e.text.empty()) {
      out += e.text;
      continue;
    }
    e.text = element_text(e.record);
    out += e.text;
    if (e.text.size() > SLIM_ABOVE_BYTES && e.record.is_object()) {
      e.record.erase("text");
      e.record.erase("keywords");
      e.slim = true;
    }
  }
  out += "\n]";
  return out;
}

void MoodHistory::_save() { write_file_atomically(_path, _file_text()); }

void MoodHistory::add_record(const std::string& text, double grudge, int level,
                             const std::vector<std::string>& keywords) {
  _append(_complaint(text, grudge, level, keywords));
  _save();
}

void MoodHistory::record_reset() {
  JournalRecord record = _stamped();
  record["type"] = "reset";
  _append(std::move(record));
  _save();
}

std::vector<JournalRecord> MoodHistory::get_today_records() const {
  const std::string today = iso_date(_clock->today());
  std::vector<JournalRecord> out;
  for (const Entry& e : _entries) {
    if (is_of_day(e.record, today)) out.push_back(_whole(e));
  }
  return out;
}

std::size_t MoodHistory::get_today_record_count() const {
  const std::string today = iso_date(_clock->today());
  return static_cast<std::size_t>(std::count_if(
      _entries.begin(), _entries.end(), [&](const Entry& e) { return is_of_day(e.record, today); }));
}

MoodSummary MoodHistory::get_today_mood_summary() const {
  const std::vector<JournalRecord> today = get_today_records();
  std::vector<double> grudges;
  std::vector<std::string> words;
  for (const JournalRecord& r : today) {
    if (const auto g = r.find("grudge"); g != r.end() && g->is_number()) {
      grudges.push_back(g->get<double>());
    }
    if (const auto k = r.find("keywords"); k != r.end() && k->is_array()) {
      for (const auto& w : *k) {
        if (w.is_string()) words.push_back(w.get<std::string>());
      }
    }
  }
  MoodSummary summary;
  if (grudges.empty()) return summary;
  summary.count = static_cast<int>(today.size());
  summary.has_grudges = true;
  summary.avg_grudge = round1(mean(grudges, 0, grudges.size()));
  summary.max_grudge = *std::max_element(grudges.begin(), grudges.end());
  summary.trend = trend_of(grudges);
  summary.keywords = most_frequent(words, SUMMARY_KEYWORDS);
  return summary;
}

std::vector<std::string> MoodHistory::get_today_texts() const {
  std::vector<std::string> texts;
  for (const JournalRecord& r : get_today_records()) {
    const auto t = r.find("text");
    if (t != r.end() && t->is_string() && !t->get_ref<const std::string&>().empty()) {
      texts.push_back(t->get<std::string>());
    }
  }
  return texts;
}

void MoodHistory::clear_today(std::optional<Date> day) {
  const std::string date = iso_date(day.value_or(_clock->today()));
  std::erase_if(_entries, [&](const Entry& e) { return is_of_day(e.record, date); });
  _save();
}

int MoodHistory::get_today_reset_count() const {
  const std::string today = iso_date(_clock->today());
  // A reset record is never slim.
  return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const Entry& e) {
    if (!is_of_day(e.record, today)) return false;
    const auto t = e.record.find("type");
    return t != e.record.end() && t->is_string() && t->get_ref<const std::string&>() == "reset";
  }));
}

JournalRecord MoodHistory::_whole(const Entry& entry) {
  return entry.slim ? JournalRecord::parse(entry.text) : entry.record;
}

}  // namespace vexling
