/*
 * Checks the word tables themselves, then the Lexicon built from them. The table tests pin sizes,
 * weights and the overlaps between tables. The lexicon tests look up the same tables' keys through
 * find, then try longest_match on short texts. Lookups work on UTF-32 text, so table words are
 * decoded first and lengths count characters, not bytes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/lexicon.h"
#include "data/emotion_dict.h"
#include "util/utf8.h"

namespace vexling {
namespace {

// Builds a histogram of value to number of words. The expected counts add up to the table size,
// for example 25 + 117 + 232 + 231 = 605, so moving one word to another weight shows up even
// though the size stays the same.
template <class Map>
std::map<typename Map::mapped_type, int> count_by_value(const Map& table) {
  std::map<typename Map::mapped_type, int> counts;
  for (const auto& [word, value] : table) ++counts[value];
  return counts;
}

TEST(EmotionDict, TablesHoldEveryEntryWithItsWeight) {
  EXPECT_EQ(NEGATIVE_WORDS.size(), 605u);
  EXPECT_EQ(POSITIVE_WORDS.size(), 91u);
  EXPECT_EQ(NEGATION_WORDS.size(), 15u);
  EXPECT_EQ(DEGREE_WORDS.size(), 26u);
  EXPECT_EQ(STOPWORDS.size(), 98u);
  EXPECT_EQ(count_by_value(NEGATIVE_WORDS),
            (std::map<int, int>{{2, 25}, {3, 117}, {4, 232}, {5, 231}}));
  EXPECT_EQ(count_by_value(POSITIVE_WORDS), (std::map<int, int>{{2, 4}, {3, 45}, {4, 36}, {5, 6}}));
  EXPECT_EQ(count_by_value(DEGREE_WORDS),
            (std::map<double, int>{
                {0.5, 4}, {0.6, 2}, {0.7, 1}, {1.2, 1}, {1.3, 3}, {1.5, 8}, {1.8, 1}, {2.0, 6}}));

  const std::pair<std::string_view, int> negative[] = {
      {"累死", 5},         {"累死了", 4},   {"被PUA", 5},  {"PUA", 4}, {"完不成KPI", 4},
      {"还不完的房贷", 5}, {"零offer", 5},  {"不开心", 3}, {"886", 3}, {"外卖", 2},
      {"毁了生活", 5},     {"毁了假期", 4}, {"黄了", 3},   {"KPI", 2}, {"不甘", 3}};
  for (auto [word, weight] : negative) EXPECT_EQ(NEGATIVE_WORDS.at(word), weight) << word;
  const std::pair<std::string_view, int> positive[] = {{"太爽", 5}, {"amazing", 4}, {"nice", 3},
                                                       {"好", 2},   {"拼搏", 2},    {"开心", 4}};
  for (auto [word, weight] : positive) EXPECT_EQ(POSITIVE_WORDS.at(word), weight) << word;
  EXPECT_EQ(DEGREE_WORDS.at("好"), 1.2);
  EXPECT_EQ(DEGREE_WORDS.at("异常"), 1.8);
  EXPECT_EQ(DEGREE_WORDS.at("一点点"), 0.5);
  // These words belong to both tables on purpose: longest_match treats a stop word of two
  // characters as a key when it is a negation word too.
  for (std::string_view word : {"不", "不是", "没有"}) {
    EXPECT_TRUE(NEGATION_WORDS.contains(word) && STOPWORDS.contains(word)) << word;
  }
  EXPECT_TRUE(STOPWORDS.contains("好"));
  EXPECT_FALSE(NEGATIVE_WORDS.contains("pua"));  // keys are case-sensitive
}

// A word in both tables would carry two opposite weights. The six-character bound matters because
// the scan cases below pass a limit of 6, and a longer key could not be matched under it.
TEST(EmotionDict, NoWordIsBothNegativeAndPositiveAndKeyLengthsFitTheScan) {
  std::size_t longest_negative = 0;
  for (const auto& [word, weight] : NEGATIVE_WORDS) {
    EXPECT_FALSE(POSITIVE_WORDS.contains(word)) << word;
    longest_negative = std::max(longest_negative, utf8::length(word));
  }
  EXPECT_EQ(longest_negative, 6u);
  for (const auto& [word, weight] : POSITIVE_WORDS) {
    // The one exception has seven letters, so find reaches it but a scan capped at six does not.
    EXPECT_TRUE(utf8::length(word) <= 6 || word == "amazing") << word;
  }
}

// Every key of every table must come back from the trie with exactly the table's values.
TEST(Lexicon, FindsEveryTableKeyWithItsValues) {
  const Lexicon& words = lexicon();
  // Returns a default entry when the word is missing, so the test reports the failure and goes on
  // to the other words without reading through a null pointer.
  auto entry = [&](std::string_view word) {
    const LexiconEntry* found = words.find(utf8::decode(word));
    EXPECT_NE(found, nullptr) << word;
    return found != nullptr ? *found : LexiconEntry{};
  };
  for (const auto& [word, weight] : NEGATIVE_WORDS) {
    EXPECT_EQ(entry(word).negative_weight, weight) << word;
    EXPECT_EQ(entry(word).word, word);
  }
  for (const auto& [word, weight] : POSITIVE_WORDS) EXPECT_EQ(entry(word).positive_weight, weight);
  for (const auto& [word, multiplier] : DEGREE_WORDS) EXPECT_EQ(entry(word).degree, multiplier);
  for (std::string_view word : NEGATION_WORDS) EXPECT_TRUE(entry(word).negation) << word;
  for (std::string_view word : STOPWORDS) EXPECT_TRUE(entry(word).stop) << word;

  // One word can be in several tables. Its single entry must merge the stop flag, the positive
  // weight and the degree, with none overwriting another.
  const LexiconEntry good = entry("好");
  EXPECT_TRUE(good.stop && good.positive_weight == 2 && good.degree == 1.2);
  // Prefixes of words and unknown words are not entries.
  for (std::string_view word : {"", "还不完的", "PU", "喘不", "今天", "pua"}) {
    EXPECT_EQ(words.find(utf8::decode(word)), nullptr) << word;
  }
}

TEST(Lexicon, LongestMatchPrefersTheLongestScanKey) {
  // Without a match the length is still 1, so a caller stepping through text by match length moves
  // forward.
  struct Case {
    std::string_view text;
    std::size_t max_length;
    std::size_t length;
    std::string_view word;  // empty: no entry
  };
  const Case cases[] = {
      {"累死了吧", 6, 3, "累死了"},  // 累, 累死 and 累死了 are keys: the longest wins
      {"累死了吧", 2, 2, "累死"},    // capped by the candidate limit
      {"还不完的房贷啊", 6, 6, "还不完的房贷"},
      {"还不完的房贷", 5, 3, "还不完"},  // the next-longest key under the cap
      {"什么", 6, 1, ""},                // a two-character stop word is not a scan key
      {"没有了", 6, 2, "没有"},          // stop word and negation word: a scan key
      {"好累", 1, 1, "好"},              // one character left: itself, with its entry
      {"今天", 6, 1, ""},
      {"amazing", 6, 1, ""},  // seven letters cannot be reached
      {"PUA", 6, 3, "PUA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " up to " << c.max_length);
    const std::u32string text = utf8::decode(c.text);
    const LexiconMatch match = lexicon().longest_match(text, c.max_length);
    EXPECT_EQ(match.length, c.length);
    // A null entry is compared as an empty word, which keeps the no-match cases in the same table.
    EXPECT_EQ(match.entry != nullptr ? match.entry->word : "", c.word);
  }
}

}  // namespace
}  // namespace vexling
