/*
 * Checks which reply line a complaint gets, first by the chosen entry or pool name, then by the
 * text drawn from it. The expected name is turned into a set of lines from the public tables, and
 * expect_uniform_over draws until that set must be covered. A line can thus be reworded without
 * touching these tests, but a key or pool cannot be renamed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/comfort_rules.h"
#include "util/random.h"

namespace vexling {
namespace {

using Keywords = std::vector<std::string>;
using LineSet = std::set<std::string_view>;

LineSet keyword_lines(std::string_view key) {
  for (const KeywordResponse& entry : KEYWORD_RESPONSES) {
    if (entry.key == key) return {entry.lines.begin(), entry.lines.end()};
  }
  // The failure must be reported here because an empty set would pass: expect_uniform_over makes
  // no draws for it and compares two empty sets.
  ADD_FAILURE() << "no key " << key;
  return {};
}

// The lines a pool name stands for, read from the public tables.
LineSet lines_of_pool(std::string_view pool) {
  if (pool == "crisis") return {CRISIS_LINES.begin(), CRISIS_LINES.end()};
  // The prefix is 8 characters long, so "keyword:领导" looks up 领导.
  if (pool.starts_with("keyword:")) return keyword_lines(pool.substr(8));
  LineSet lines;
  for (std::size_t start = 0; start <= pool.size();) {
    // find gives npos after the last '+', and min turns that into the end of the name. For
    // "empathy+encourage" (17 characters) the parts are 0-7 and 8-17, then start becomes 18 and
    // the loop ends.
    const std::size_t plus = std::min(pool.find('+', start), pool.size());
    const TextList part = comfort_lines(pool.substr(start, plus - start));
    EXPECT_FALSE(part.empty()) << pool;
    lines.insert(part.begin(), part.end());
    start = plus + 1;
  }
  return lines;
}

// Every draw lies in the pool, and enough draws reach each of its lines.
template <class Draw>
void expect_uniform_over(const LineSet& pool, Draw draw, const std::string& label) {
  SeededRandom rng(2024);
  LineSet seen;
  // A uniform draw misses a given line of n with probability (1 - 1/n)^(40n), at most e^-40.
  // Coverage is checked, not how often each line comes up.
  for (int i = 0; i < 40 * static_cast<int>(pool.size()); ++i) {
    const std::string line = draw(rng);
    const auto it = pool.find(line);
    ASSERT_NE(it, pool.end()) << label << ": " << line;
    // Keep the pool's own view, since a view of line would dangle after this pass.
    seen.insert(*it);
  }
  EXPECT_EQ(seen, pool) << label;
}

TEST(KeywordResponse, FirstFittingKeywordThenEarliestKeyDecides) {
  struct Case {
    Keywords keywords;
    std::string_view key;  // empty: no response
  };
  const Case cases[] = {
      {{"累死了", "加班"}, "累"},  // the first keyword decides, not the key order
      {{"房贷压力"}, "压力"},      // two keys inside it: the earlier key wins
      {{"卷"}, "内卷"},            // the keyword lies inside the key
      {{"崩溃", "老板"}, "老板"},  // a keyword without a key is passed over
      {{"烦"}, "烦"},
      {{"崩溃"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keywords));
    const KeywordResponse* entry = find_keyword_response(c.keywords);
    EXPECT_EQ(entry ? entry->key : std::string_view(), c.key);
    if (c.key.empty()) {
      SeededRandom rng(1);
      EXPECT_EQ(get_keyword_response(c.keywords, rng), "");
    } else {
      expect_uniform_over(
          keyword_lines(c.key), [&](Random& rng) { return get_keyword_response(c.keywords, rng); },
          std::string(c.key));
    }
  }
}

TEST(ComfortText, PoolFollowsCrisisKeywordsFamiliesThenRise) {
  struct Case {
    double rise;
    Keywords keywords;
    bool crisis;
    std::string_view pool;
  };
  // The rows without keywords fix the limits: a rise of 15 adds encourage, 10 to 14.9 adds
  // frustration, and lower or negative values leave empathy alone. 崩溃 has no entry, so it falls
  // through to the rise.
  const Case cases[] = {
      {3, {"加班"}, true, "crisis"},
      {-4, {}, true, "crisis"},
      {20, {"崩溃"}, false, "empathy+encourage"},
      {12, {"996"}, false, "overwork"},
      {12, {"傻逼领导"}, false, "keyword:领导"},
      {3, {"剥削"}, false, "frustration"},
      {3, {"牛", "马"}, false, "overwork"},  // families look at the joined keywords
      {3, {"被", "骂"}, false, "frustration"},
      {30, {"社畜", "剥削"}, false, "overwork"},  // overwork before frustration
      {15, {}, false, "empathy+encourage"},
      {14.9, {}, false, "empathy+frustration"},
      {10, {"崩溃"}, false, "empathy+frustration"},
      {9.99, {}, false, "empathy"},
      {-8, {}, false, "empathy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "rise " << c.rise << ", keywords " << ::testing::PrintToString(c.keywords)
                 << (c.crisis ? ", crisis" : ""));
    EXPECT_EQ(comfort_pool(c.rise, c.keywords, c.crisis).name, c.pool);
    expect_uniform_over(
        lines_of_pool(c.pool),
        [&](Random& rng) { return get_comfort_text(rng, c.rise, c.keywords, c.crisis); },
        std::string(c.pool));
  }
}

TEST(ComfortText, AnalyzerFallbackKeywordAlwaysAnswersFromItsKey) {
  // By rise alone these values would reach three pools: empathy up to 7, empathy+frustration at 12
  // and empathy+encourage at 20.
  for (double rise : {-3.0, 0.0, 7.0, 12.0, 20.0}) {
    EXPECT_EQ(comfort_pool(rise, {"烦"}).name, "keyword:烦") << rise;
    expect_uniform_over(
        keyword_lines("烦"), [&](Random& rng) { return get_comfort_text(rng, rise, {"烦"}); },
        "烦");
  }
}

TEST(ComfortText, FirstComplaintGreetingComesFromItsTable) {
  expect_uniform_over(
      {FIRST_COMPLAINT_GREETINGS.begin(), FIRST_COMPLAINT_GREETINGS.end()},
      [](Random& rng) { return get_first_complaint_greeting(rng); }, "greeting");
}

}  // namespace
}  // namespace vexling
