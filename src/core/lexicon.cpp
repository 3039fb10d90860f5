#include "core/lexicon.h"

#include <bit>

#include "data/emotion_dict.h"
#include "util/utf8.h"

namespace vexling {

namespace {

constexpr std::uint64_t HASH_MULTIPLIER = 0x9E3779B97F4A7C15ULL;

std::uint64_t edge_key(std::uint32_t node, char32_t cp) {
  return (static_cast<std::uint64_t>(node) << 21) | cp;
}

template <class Table>
std::size_t key_code_points(const Table& table) {
  std::size_t n = 0;
  for (const auto& item : table) {
    if constexpr (requires { item.first; }) {
      n += utf8::length(item.first);
    } else {
      n += utf8::length(item);
    }
  }
  return n;
}

}  // namespace

Lexicon::Lexicon() {
  const std::size_t code_points = key_code_points(NEGATIVE_WORDS) +
                                  key_code_points(POSITIVE_WORDS) + key_code_points(DEGREE_WORDS) +
                                  key_code_points(NEGATION_WORDS) + key_code_points(STOPWORDS);
  // At most one edge per code point; keep the table at most half full.
  const std::size_t capacity = std::bit_ceil(2 * code_points);
  _edges.resize(capacity);
  _edge_shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
  _node_entry.reserve(code_points + 1);
  _node_entry.push_back(NONE);
  _entries.reserve(NEGATIVE_WORDS.size() + POSITIVE_WORDS.size() + DEGREE_WORDS.size() +
                   NEGATION_WORDS.size() + STOPWORDS.size());

  for (const auto& [word, weight] : NEGATIVE_WORDS) _entry_for(word).negative_weight = weight;
  for (const auto& [word, weight] : POSITIVE_WORDS) _entry_for(word).positive_weight = weight;
  for (const auto& [word, multiplier] : DEGREE_WORDS) _entry_for(word).degree = multiplier;
  for (const auto& word : NEGATION_WORDS) _entry_for(word).negation = true;
  for (const auto& word : STOPWORDS) _entry_for(word).stop = true;
}

LexiconEntry& Lexicon::_entry_for(std::string_view word) {
  std::uint32_t node = 0;
  for (char32_t cp : utf8::decode(word)) {
    const std::uint64_t key = edge_key(node, cp);
    std::size_t slot = (key * HASH_MULTIPLIER) >> _edge_shift;
    while (_edges[slot].key != key && _edges[slot].key != UINT64_MAX) {
      slot = (slot + 1) & (_edges.size() - 1);
    }
    if (_edges[slot].key == UINT64_MAX) {
      _edges[slot] = {key, static_cast<std::uint32_t>(_node_entry.size())};
      _node_entry.push_back(NONE);
    }
    node = _edges[slot].child;
  }
  if (_node_entry[node] == NONE) {
    _node_entry[node] = static_cast<std::uint32_t>(_entries.size());
    _entries.push_back({.word = word});
  }
  return _entries[_node_entry[node]];
}

std::uint32_t Lexicon::_child(std::uint32_t node, char32_t cp) const {
  const std::uint64_t key = edge_key(node, cp);
  for (std::size_t slot = (key * HASH_MULTIPLIER) >> _edge_shift;;
       slot = (slot + 1) & (_edges.size() - 1)) {
    if (_edges[slot].key == key) return _edges[slot].child;
    if (_edges[slot].key == UINT64_MAX) return NONE;
  }
}

LexiconMatch Lexicon::longest_match(std::u32string_view text, std::size_t max_length) const {
  LexiconMatch match;
  std::uint32_t node = 0;
  for (std::size_t i = 0; i < text.size() && i < max_length; ++i) {
    node = _child(node, text[i]);
    if (node == NONE) break;
    const std::uint32_t entry = _node_entry[node];
    if (entry == NONE) continue;
    if (i == 0 || _entries[entry].is_scan_key()) {
      match.length = i + 1;
      match.entry = &_entries[entry];
    }
  }
  return match;
}

const LexiconEntry* Lexicon::find(std::u32string_view word) const {
  std::uint32_t node = 0;
  for (char32_t cp : word) {
    node = _child(node, cp);
    if (node == NONE) return nullptr;
  }
  const std::uint32_t entry = _node_entry[node];
  return node == 0 || entry == NONE ? nullptr : &_entries[entry];
}

const Lexicon& lexicon() {
  static const Lexicon instance;
  return instance;
}

}  // namespace vexling
