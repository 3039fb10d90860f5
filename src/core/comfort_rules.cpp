#include "core/comfort_rules.h"

#include <span>
#include <unordered_map>

#include "data/crisis_tables.h"
#include "data/emotion_dict.h"
#include "util/phone_number.h"

namespace vexling {

namespace {

// text.find(word) != npos for the short words and keywords here, without a library call
// per position tried.
bool holds(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  if (word.empty()) return true;
  const std::size_t last = word.size() - 1;
  for (std::size_t at = 0; at + last < text.size(); ++at) {
    // The last byte first: in UTF-8 text it differs far more often than the lead byte.
    if (text[at + last] != word[last] || text[at] != word[0]) continue;
    std::size_t i = 1;
    while (i < last && text[at + i] == word[i]) ++i;
    if (i >= last) return true;
  }
  return false;
}

}  // namespace

namespace {

// The first key that fits the keyword (one inside the other), or nullptr.
const KeywordResponse* key_for(std::string_view keyword) {
  for (const KeywordResponse& entry : KEYWORD_RESPONSES) {
    // Only the shorter can lie inside the longer (of two the same length, either way).
    const bool fits =
        keyword.size() >= entry.key.size() ? holds(keyword, entry.key) : holds(entry.key, keyword);
    if (fits) return &entry;
  }
  return nullptr;
}

// The analyzer's keywords are negative lexicon words, or its fallback "烦": their keys are
// looked up once, on first use.
const std::unordered_map<std::string_view, const KeywordResponse*>& keys_of_lexicon_words() {
  static const auto index = [] {
    std::unordered_map<std::string_view, const KeywordResponse*> keys;
    for (const auto& [word, weight] : NEGATIVE_WORDS) keys.emplace(word, key_for(word));
    keys.emplace("烦", key_for("烦"));
    return keys;
  }();
  return index;
}

}  // namespace

const KeywordResponse* find_keyword_response(const std::vector<std::string>& keywords) {
  const auto& known = keys_of_lexicon_words();
  for (std::string_view keyword : keywords) {
    const auto it = known.find(keyword);
    if (const KeywordResponse* entry = it != known.end() ? it->second : key_for(keyword)) {
      return entry;
    }
  }
  return nullptr;
}

std::string get_keyword_response(const std::vector<std::string>& keywords, Random& rng) {
  const KeywordResponse* entry = find_keyword_response(keywords);
  return entry ? std::string(rng.pick(entry->lines)) : std::string();
}

std::string get_first_complaint_greeting(Random& rng) {
  return std::string(rng.pick(FIRST_COMPLAINT_GREETINGS));
}

namespace {

// For the family tables, whose words are never empty (checked where they are defined).
bool contains_any(std::string_view text, std::span<const std::string_view> words) {
  // A word found in UTF-8 text starts where a character starts: only those places are tried.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    const std::string_view rest = text.substr(at);
    for (const std::string_view word : words) {
      // The last byte first: in UTF-8 text it differs far more often than the lead byte.
      if (word.size() <= rest.size() && rest[word.size() - 1] == word.back() &&
          rest.starts_with(word)) {
        return true;
      }
    }
  }
  return false;
}

// The pool as up to two tables, without copying their lines.
struct PoolChoice {
  std::string_view name;                   // for a keyword response: its key
  const KeywordResponse* entry = nullptr;  // the keyword response, if that is the pool
  TextList first;
  TextList second;

  std::size_t size() const { return first.size() + second.size(); }
  std::string_view at(std::size_t i) const {
    return i < first.size() ? first[i] : second[i - first.size()];
  }
};

PoolChoice choose_pool(double rise, const std::vector<std::string>& keywords, bool crisis) {
  static const TextList EMPATHY_LINES = comfort_lines("empathy");
  static const TextList FRUSTRATION_LINES = comfort_lines("frustration");
  static const TextList OVERWORK_LINES = comfort_lines("overwork");
  static const TextList ENCOURAGE_LINES = comfort_lines("encourage");
  if (crisis) return {"crisis", nullptr, CRISIS_LINES, {}};
  if (const KeywordResponse* entry = find_keyword_response(keywords)) {
    return {entry->key, entry, entry->lines, {}};
  }
  std::string joined;
  for (const std::string& keyword : keywords) joined += keyword;
  if (contains_any(joined, OVERWORK_WORDS)) return {"overwork", nullptr, OVERWORK_LINES, {}};
  if (contains_any(joined, FRUSTRATION_WORDS)) {
    return {"frustration", nullptr, FRUSTRATION_LINES, {}};
  }
  if (rise >= 15) return {"empathy+encourage", nullptr, EMPATHY_LINES, ENCOURAGE_LINES};
  if (rise >= 10) return {"empathy+frustration", nullptr, EMPATHY_LINES, FRUSTRATION_LINES};
  return {"empathy", nullptr, EMPATHY_LINES, {}};
}

}  // namespace

ComfortPool comfort_pool(double rise, const std::vector<std::string>& keywords, bool crisis) {
  const PoolChoice choice = choose_pool(rise, keywords, crisis);
  ComfortPool pool{choice.entry ? "keyword:" + std::string(choice.name) : std::string(choice.name),
                   {}};
  pool.lines.reserve(choice.size());
  pool.lines.insert(pool.lines.end(), choice.first.begin(), choice.first.end());
  pool.lines.insert(pool.lines.end(), choice.second.begin(), choice.second.end());
  return pool;
}

std::string get_comfort_text(Random& rng, double rise, const std::vector<std::string>& keywords,
                             bool crisis) {
  const PoolChoice choice = choose_pool(rise, keywords, crisis);
  return std::string(choice.at(rng.below(choice.size())));
}

std::string with_help_line(std::string_view crisis_line) {
  const std::string_view second =
      has_phone_number(crisis_line) ? HELP_LINE_AFTER_NUMBER : HELP_LINE_AFTER_CRISIS_LINE;
  std::string answer(crisis_line);
  answer.append("\n").append(second);
  return answer;
}

}  // namespace vexling
