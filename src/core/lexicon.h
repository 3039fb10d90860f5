#pragma once
// The five lexicon tables merged into one trie over code points, so that the longest-match
// scan walks forward from each position once instead of hashing every candidate substring.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vexling {

// What one word is in each table; a zero weight or multiplier means "not in that table".
struct LexiconEntry {
  std::string_view word;
  int negative_weight = 0;
  int positive_weight = 0;
  double degree = 0.0;
  bool negation = false;
  bool stop = false;

  // The tables the built-in scan accepts a candidate from (stop words are not among them).
  bool is_scan_key() const {
    return negative_weight > 0 || positive_weight > 0 || degree > 0.0 || negation;
  }
};

// A token of the built-in scan: its length in code points and its entry (nullptr: no word).
struct LexiconMatch {
  std::size_t length = 1;
  const LexiconEntry* entry = nullptr;
};

class Lexicon {
 public:
  Lexicon();

  // The longest scan key of 2..max_length code points at the start of text; when there is
  // none, the single first character with its entry, if any. text must not be empty.
  LexiconMatch longest_match(std::u32string_view text, std::size_t max_length) const;
  // The entry of exactly this word, stop words included; nullptr when it is in no table.
  const LexiconEntry* find(std::u32string_view word) const;

 private:
  static constexpr std::uint32_t NONE = UINT32_MAX;
  // Edge keys pack (parent node, code point) into 32 bits so that the whole edge table stays
  // in the first-level cache.
  static constexpr std::uint32_t CODE_POINTS = 0x110000;

  struct Edge {
    std::uint32_t key = NONE;  // parent node * CODE_POINTS + code point; NONE: empty slot
    std::uint32_t child = NONE;
  };

  struct Node {
    std::uint32_t entry = NONE;  // index into _entries
    bool scan_key = false;
  };

  std::size_t _slot(std::uint32_t key) const;
  std::uint32_t _child(std::uint32_t node, char32_t cp) const;
  LexiconEntry& _entry_for(std::string_view word);

  std::vector<Node> _nodes;  // node 0 is the root
  std::vector<LexiconEntry> _entries;
  // Open-addressing table of every parent-to-child edge; its size is a power of two.
  std::vector<Edge> _edges;
  unsigned _edge_shift = 0;
};

// The process-wide lexicon, built on first use.
const Lexicon& lexicon();

}  // namespace vexling
