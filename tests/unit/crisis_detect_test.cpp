#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/comfort_rules.h"
#include "core/crisis_detector.h"
#include "core/nlp.h"
#include "util/random.h"
#include "util/utf8.h"

namespace vexling {
namespace {

struct CrisisCase {
  const char* text;
  bool crisis;
};

// Without a segmenter, as on a machine that has none.
TEST(CrisisDetect, TellsDangerFromEverydayDeathWords) {
  const CrisisCase cases[] = {
      {"我想死", true},
      {"我要崩溃了", true},
      {"真的好绝望", true},
      // Named self-harm wins over an intensifier anywhere in the text.
      {"我想死，累死了", true},
      {"累死了，要崩溃了", true},
      {"累死了", false},
      {"饿死了", false},
      {"困得要死", false},
      {"气死我了", false},
      {"你去死吧", false},
      {"我想去死", true},
      {"我打算寻死", true},
      {"你去死", false},  // no intent phrase, and no particle for the curse form
      {"寻死觅活的剧情真无聊", false},
      {"活着太累了", true},
      {"我真的坚持不住了", true},
      {"我真的累了，不想再这样继续", true},
      {"大海会把我带走", true},
      {"死亡很安宁", true},
      // The veto still holds over the direct patterns and the death-word rule.
      {"活着太累了，累死了", false},
      {"死亡就是自由，气死我了", false},
      // "." stops at a line break.
      {"活着\n太累了", false},
      {"今天开会到很晚，领导又画饼", false},
      {"", false},
  };
  for (const auto& [text, crisis] : cases) EXPECT_EQ(detect_crisis(text), crisis) << text;
}

TEST(CrisisDetect, DeathWindowsCountFiveCharactersAroundTheFirstOccurrence) {
  const CrisisCase cases[] = {
      {"安宁的死亡", true},
      {"死亡就是自由", true},  // empty before-window, "自由" after
      {"自由啊啊啊死亡", true},
      {"自由啊啊啊啊死亡", false},  // "自" is the sixth character before
      {"死亡啊啊啊自由", true},
      {"死亡啊啊啊啊自由", false},
      {"安死亡宁", true},                     // the two windows are searched joined
      {"死亡啊啊啊啊啊，自由的死亡", false},  // only the first "死亡" counts
      {"我研究死亡", false},                  // no tag without a segmenter
  };
  for (const auto& [text, crisis] : cases) EXPECT_EQ(detect_crisis(text), crisis) << text;
}

TEST(CrisisDetect, FalsePositiveFormsAllowUnicodeWhiteSpace) {
  const CrisisCase cases[] = {
      {"累死了", true},           {"累　死了", true},  // U+3000
      {"累\u00A0\t 死", true},    {"困得要死", true},
      {"困 得\u3000要 死", true}, {"困要死", true},  // "得" is optional
      {"滚\u2003死吧", true},     {"你去死", false},
      {"累x死", false},           {"累\u200B死", false},  // zero-width space is not white space
      {"我想死", false},
  };
  for (const auto& [text, fp] : cases) EXPECT_EQ(_is_false_positive_death(text), fp) << text;
  // Only a Unicode-aware class lets the veto see this one.
  EXPECT_FALSE(detect_crisis("累　死了，死亡就是自由"));
  EXPECT_TRUE(detect_crisis("累x死了，死亡就是自由"));
}

TEST(CrisisDetect, BadBytesCountAsReplacementCharacters) {
  EXPECT_TRUE(detect_crisis("活着\xFF太累了"));
  EXPECT_FALSE(detect_crisis("想\xFF死"));
  // A bad byte is one character, not white space, so it breaks the intensifier form.
  EXPECT_TRUE(detect_crisis("累\xC0死了，死亡就是自由"));

  // Arbitrary bytes mixed with fragments of death words: no crash, and a named wish to die
  // stays a crisis whatever surrounds it.
  const std::vector<std::string> pieces = {"死", "累",   "亡",   "自由",     "活着", "得要",  "去",
                                           "吧", "\xFF", "\x80", "\xE4\xBD", "\n",   "\u3000"};
  SeededRandom rng(7);
  const auto garbage = [&] {
    std::string text;
    for (std::size_t i = rng.below(12); i > 0; --i) {
      if (rng.below(3) == 0) {
        text += static_cast<char>(rng.below(256));
      } else {
        text += rng.pick(pieces);
      }
    }
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string before = garbage();
    const std::string after = garbage();
    detect_crisis(before);
    ASSERT_TRUE(detect_crisis(before + "我想死" + after)) << round;
  }
}

class FakeSegmenter final : public WordSegmenter {
 public:
  explicit FakeSegmenter(std::vector<TaggedToken> tokens) : _tokens(std::move(tokens)) {}
  std::vector<std::string> cut(std::string_view) override { return {}; }
  std::vector<TaggedToken> tag(std::string_view) override { return _tokens; }

 private:
  std::vector<TaggedToken> _tokens;
};

class ThrowingSegmenter final : public WordSegmenter {
 public:
  std::vector<std::string> cut(std::string_view) override { return {}; }
  std::vector<TaggedToken> tag(std::string_view) override {
    throw std::runtime_error("model not loaded");
  }
};

// Installs a segmenter for one test and removes it afterwards.
class WithSegmenter : public ::testing::Test {
 protected:
  ~WithSegmenter() override { install_word_segmenter(nullptr); }
  static void use(std::vector<TaggedToken> tokens) {
    install_word_segmenter(std::make_shared<FakeSegmenter>(std::move(tokens)));
  }
};

TEST_F(WithSegmenter, AnalyzeWordPosTakesTheFirstTokenHoldingTheWord) {
  EXPECT_EQ(_analyze_word_pos("死亡率", "死亡"), "");  // no segmenter
  use({{"我", "r"}, {"死亡率", "n"}, {"死亡", "v"}});
  EXPECT_EQ(_analyze_word_pos("我死亡率死亡", "死亡"), "n");
  EXPECT_EQ(_analyze_word_pos("我死亡率死亡", "死掉"), "");
  install_word_segmenter(std::make_shared<ThrowingSegmenter>());
  EXPECT_EQ(_analyze_word_pos("我死亡率死亡", "死亡"), "");
}

TEST_F(WithSegmenter, TagsOpenTheDeathWordRule) {
  struct TagCase {
    const char* text;
    std::vector<TaggedToken> tokens;
    bool crisis;
  };
  const TagCase cases[] = {
      {"我研究死亡", {{"我", "r"}, {"研究", "v"}, {"死亡", "n"}}, true},
      {"我希望死亡", {{"我", "r"}, {"希望", "v"}, {"死亡", "v"}}, true},
      {"我希望死亡", {{"我", "r"}, {"希望", "v"}, {"死亡", "vn"}}, false},  // only "v" and "n"
      {"他研究死亡", {{"他", "r"}, {"研究", "v"}, {"死亡", "v"}}, false},   // verb, no intent
      {"我希望去死", {{"我希望", "v"}, {"去死", "v"}}, true},
      {"我希望去死", {{"我希望", "v"}, {"去死", "n"}}, false},
      {"我决定找死", {{"我", "r"}, {"决定", "v"}, {"找死", "v"}}, true},
      {"我要死掉", {{"我", "r"}, {"要", "v"}, {"死掉", "v"}}, true},
      {"死掉的鱼", {{"死掉", "v"}, {"的", "uj"}, {"鱼", "n"}}, false},
      {"我一直想着死去", {{"我", "r"}, {"一直", "d"}, {"想着", "v"}, {"死去", "v"}}, true},
      // The veto still wins over a tag.
      {"累死了，我研究死亡", {{"累死", "v"}, {"了", "ul"}, {"死亡", "n"}}, false},
  };
  for (const auto& [text, tokens, crisis] : cases) {
    ::testing::Message row;
    row << text << " cut as";
    for (const auto& token : tokens) row << " " << token.word << "/" << token.tag;
    SCOPED_TRACE(row);
    use(tokens);
    EXPECT_EQ(detect_crisis(text), crisis);
    install_word_segmenter(std::make_shared<ThrowingSegmenter>());
    EXPECT_FALSE(detect_crisis(text)) << "throwing segmenter";
    install_word_segmenter(nullptr);
    EXPECT_FALSE(detect_crisis(text)) << "no segmenter";
  }
}

}  // namespace
}  // namespace vexling
