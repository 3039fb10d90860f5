/*
 * Builds a trie from the five word tables once and answers look-ups by walking it one code point
 * at a time. Nodes hold an index into the entries, while the edges of all nodes share one hash
 * table keyed by parent and code point. The constructor fills it through _entry_for; longest_match
 * and find then descend through _child and change nothing.
 */
#include "core/lexicon.h"

#include <bit>
#include <stdexcept>

#include "data/emotion_dict.h"
#include "util/utf8.h"

namespace vexling {

namespace {

constexpr std::uint64_t HASH_MULTIPLIER = 0x9E3779B97F4A7C15ULL;  // Fibonacci hashing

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
  // At most one edge per code point. A sparse table keeps probe runs short: most look-ups in
  // ordinary text miss, and a miss scans to the next empty slot.
  const std::size_t capacity = std::bit_ceil(4 * code_points);
  // For 3000 code points the capacity is 12000 rounded up to 16384, or 2^14, so the shift is 50
  // and _slot yields 14 bits.
  _edges.resize(capacity);
  _edge_shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
  _nodes.reserve(code_points + 1);
  _nodes.emplace_back();
  _entries.reserve(NEGATIVE_WORDS.size() + POSITIVE_WORDS.size() + DEGREE_WORDS.size() +
                   NEGATION_WORDS.size() + STOPWORDS.size());

  // A word in several tables shares one entry, each loop filling its own field; a repeat within a
  // table overwrites the earlier value.
  for (const auto& [word, weight] : NEGATIVE_WORDS) _entry_for(word).negative_weight = weight;
  for (const auto& [word, weight] : POSITIVE_WORDS) _entry_for(word).positive_weight = weight;
  for (const auto& [word, multiplier] : DEGREE_WORDS) _entry_for(word).degree = multiplier;
  for (const auto& word : NEGATION_WORDS) _entry_for(word).negation = true;
  for (const auto& word : STOPWORDS) _entry_for(word).stop = true;
  // Must follow all five loops, since is_scan_key looks at the merged entry. Nodes that are mere
  // prefixes, and words that are only stop words, stay false.
  for (Node& node : _nodes) {
    node.scan_key = node.entry != NONE && _entries[node.entry].is_scan_key();
  }
}

LexiconEntry& Lexicon::_entry_for(std::string_view word) {
  std::uint32_t node = 0;
  for (char32_t cp : utf8::decode(word)) {
    // Keeps the key below NONE, the empty-slot mark, and free of 32-bit wrap-around; a parent node
    // numbered 3855 or more is refused.
    if (node >= (NONE - cp) / CODE_POINTS) throw std::length_error("lexicon too large");
    const std::uint32_t key = node * CODE_POINTS + cp;
    std::size_t slot = _slot(key);
    while (_edges[slot].key != key && _edges[slot].key != NONE) {
      slot = (slot + 1) & (_edges.size() - 1);
    }
    if (_edges[slot].key == NONE) {
      _edges[slot] = {key, static_cast<std::uint32_t>(_nodes.size())};
      _nodes.emplace_back();
    }
    node = _edges[slot].child;
  }
  if (_nodes[node].entry == NONE) {
    _nodes[node].entry = static_cast<std::uint32_t>(_entries.size());
    _entries.push_back({.word = word});
  }
  // The reference holds only until _entries grows, so callers write through it at once.
  return _entries[_nodes[node].entry];
}

std::size_t Lexicon::_slot(std::uint32_t key) const {
  // The product is 64 bits wide and its top bits, the best mixed ones, become the slot.
  return static_cast<std::size_t>((key * HASH_MULTIPLIER) >> _edge_shift);
}

std::uint32_t Lexicon::_child(std::uint32_t node, char32_t cp) const {
  // A larger value would alias another parent's edge: node 0 with 0x110005 has the same key as
  // node 1 with 5.
  if (cp >= CODE_POINTS) return NONE;
  const std::uint32_t key = node * CODE_POINTS + cp;
  // Ends because the table is at most a quarter full, so a probe run meets an empty slot.
  for (std::size_t slot = _slot(key);; slot = (slot + 1) & (_edges.size() - 1)) {
    if (_edges[slot].key == key) return _edges[slot].child;
    if (_edges[slot].key == NONE) return NONE;
  }
}

LexiconMatch Lexicon::longest_match(std::u32string_view text, std::size_t max_length) const {
  LexiconMatch match;
  std::uint32_t node = 0;
  for (std::size_t i = 0; i < text.size() && i < max_length; ++i) {
    node = _child(node, text[i]);
    if (node == NONE) break;
    // A longer match needs a scan key, but a single character takes any entry, even a stop word.
    // The walk goes on past non-keys: with "ABC" a key and "AB" none, "ABC" still gives length 3.
    if (i == 0 ? _nodes[node].entry != NONE : _nodes[node].scan_key) {
      match.length = i + 1;
      match.entry = &_entries[_nodes[node].entry];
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
  const std::uint32_t entry = _nodes[node].entry;
  // Only an empty word ends at the root, as children are numbered from 1.
  return node == 0 || entry == NONE ? nullptr : &_entries[entry];
}

const Lexicon& lexicon() {
  // Initialisation of a local static is thread-safe, and entry pointers stay valid until the
  // program exits.
  static const Lexicon instance;
  return instance;
}

}  // namespace vexling
