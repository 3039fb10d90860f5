#include "core/mood_history.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>
#include <string_view>
#include <system_error>

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "core/keyword_rank.h"
#include "util/number.h"
#include "util/paths.h"
#include "util/utf8.h"

namespace vexling {

namespace {

constexpr std::size_t SUMMARY_KEYWORDS = 5;
// Records formatted up to this size are kept both formatted and parsed.
constexpr std::size_t SLIM_ABOVE_BYTES = 4096;
constexpr std::size_t SAVE_BUFFER_BYTES = 256 * 1024;

bool is_of_day(const JournalRecord& record, const std::string& day) {
  if (!record.is_object()) return false;
  const auto it = record.find("date");
  return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == day;
}

// Hands length bytes of file, from offset on, to put in pieces; false when the file ends
// early or put fails. in is opened on first use, so one stream serves a whole save.
bool copy_span(std::ifstream& in, const std::filesystem::path& file, std::uint64_t offset,
               std::uint64_t length, const os::WritePiece& put) {
  if (!in.is_open()) in.open(file, std::ios::binary);
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 16)), '\0');
  while (length > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, piece.size()));
    if (!in.read(piece.data(), static_cast<std::streamsize>(n))) return false;
    if (!put(std::string_view(piece.data(), n))) return false;
    length -= n;
  }
  return true;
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
        (key != "keywords" || !std::all_of(value.begin(), value.end(),
                                           [](const auto& w) { return w.is_primitive(); }))) {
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
      [&too_deep](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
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
  // A long record that the file holds exactly as a save writes it stays there; from the first
  // record that differs on, long records wait in memory for the next save.
  std::size_t at = 2;
  bool in_place = bytes.starts_with("[\n");
  for (JournalRecord& record : parsed) {
    Entry e = _formatted(std::move(record));
    const std::size_t size = e.text.size();
    in_place = in_place && at <= bytes.size() && bytes.compare(at, size, e.text) == 0;
    if (in_place && e.slim) {
      e.offset = at;
      e.length = size;
      std::string().swap(e.text);
    }
    at += size + 2;  // ",\n" before the next record
    _entries.push_back(std::move(e));
  }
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

MoodHistory::Entry MoodHistory::_formatted(JournalRecord record) {
  Entry e{std::move(record), {}};
  e.text = element_text(e.record);
  if (e.text.size() > SLIM_ABOVE_BYTES && e.record.is_object()) {
    e.record.erase("text");
    e.record.erase("keywords");
    e.slim = true;
  }
  return e;
}

void MoodHistory::_append(JournalRecord record) {
  _entries.push_back(_formatted(std::move(record)));
  while (_entries.size() > JOURNAL_CAP) _entries.pop_front();
}

// Streams the file: long records already in it are copied from the old file before the new
// one replaces it, so that a save never holds the whole journal. Positions change only once
// the new file stands; after a failed save they still point into the old one.
void MoodHistory::_save() {
  // A file cut or removed behind the journal's back no longer holds some long records' lines:
  // those keep what memory has of them, so that every later save does not fail on them.
  std::error_code ec;
  const std::uint64_t file_size = std::filesystem::file_size(_path, ec);
  std::size_t lost = 0;
  for (Entry& e : _entries) {
    if (e.length > 0 && (ec || e.offset + e.length > file_size)) {
      e.text = element_text(e.record);
      e.length = 0;
      ++lost;
    }
  }
  if (lost > 0) {
    std::cerr << "mood journal " << path_to_utf8(_path) << " was changed by someone else: " << lost
              << " long record(s) kept without their text\n";
  }
  std::vector<std::uint64_t> offsets;
  offsets.reserve(_entries.size());
  const os::ContentProducer content = [&](const os::WritePiece& write) {
    if (_entries.empty()) return write("[]");
    std::ifstream old;  // closed before the new file replaces it
    std::uint64_t at = 0;
    // Short records go out gathered, not one write each.
    std::string gathered;
    gathered.reserve(SAVE_BUFFER_BYTES);
    const auto flush = [&] {
      const bool ok = write(gathered);
      gathered.clear();
      return ok;
    };
    const auto put = [&](std::string_view piece) {
      at += piece.size();
      if (gathered.size() + piece.size() > SAVE_BUFFER_BYTES && !flush()) return false;
      if (piece.size() > SAVE_BUFFER_BYTES) return write(piece);
      gathered += piece;
      return true;
    };
    if (!put("[\n")) return false;
    for (const Entry& e : _entries) {
      if (!offsets.empty() && !put(",\n")) return false;
      offsets.push_back(at);
      const bool ok = e.length > 0 ? copy_span(old, _path, e.offset, e.length, put) : put(e.text);
      if (!ok) return false;
    }
    return put("\n]") && flush();
  };
  if (const std::error_code error = write_file_atomically(_path, content, FileMode::owner_only)) {
    std::cerr << "mood journal " << path_to_utf8(_path)
              << " not saved; the next change tries again: " << error.message() << "\n";
    return;
  }
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    Entry& e = _entries[i];
    e.offset = offsets[i];
    if (e.slim && e.length == 0) {
      e.length = e.text.size();
      std::string().swap(e.text);
    }
  }
}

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
  return static_cast<std::size_t>(
      std::count_if(_entries.begin(), _entries.end(),
                    [&](const Entry& e) { return is_of_day(e.record, today); }));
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

std::size_t MoodHistory::get_held_text_bytes() const {
  std::size_t held = 0;
  for (const Entry& e : _entries) held += e.text.size();
  return held;
}

JournalRecord MoodHistory::_whole(const Entry& entry) const {
  if (!entry.slim) return entry.record;
  if (entry.length == 0) return JournalRecord::parse(entry.text);
  std::string lines;
  lines.reserve(static_cast<std::size_t>(entry.length));
  std::ifstream in;
  const bool read = copy_span(in, _path, entry.offset, entry.length, [&](std::string_view piece) {
    lines += piece;
    return true;
  });
  // Only a file changed behind the journal's back fails here: the slim record is what is left.
  auto whole = read ? JournalRecord::parse(lines, nullptr, false) : JournalRecord();
  return whole.is_object() ? whole : entry.record;
}

}  // namespace vexling
