/*
 * Checks the texts a TextGenerator makes from its template tables, its event lines and a language
 * model client. The generator gets its chance from a ScriptedRandom and its date from a
 * FixedClock, so each expected text follows from the listed draws and the day. A template is
 * chosen by style and rounded level, filled with a keyword, then framed with a prefix for the
 * trend and suffixes for keywords and count. The model path builds a prompt instead and comes back
 * to the templates when there is no client or it throws. A draw too many fails a test at once, and
 * some tests also check that none is left.
 */
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text_generator.h"
#include "data/templates.h"

namespace vexling {
namespace {

// Hands out the scripted draws in order; a draw beyond the script is a test failure.
class ScriptedRandom final : public Random {
 public:
  ScriptedRandom(std::initializer_list<double> draws) : _draws(draws) {}
  double uniform() override {
    if (_draws.empty()) {
      ADD_FAILURE() << "more random draws than scripted";
      // The failure is already recorded; a valid draw lets the generator finish instead of reading
      // from an empty queue.
      return 0.0;
    }
    const double d = _draws.front();
    _draws.pop_front();
    return d;
  }
  std::size_t left() const { return _draws.size(); }

 private:
  std::deque<double> _draws;
};

// An independent version of the placeholder filling, used to build expected texts. The search goes
// on after the inserted keyword, so a keyword that itself holds "{keyword}" is not filled again
// and cannot loop for ever. The 9 is the length of the placeholder.
std::string filled(std::string_view tmpl, const std::string& keyword) {
  std::string out(tmpl);
  for (std::size_t p = out.find("{keyword}"); p != std::string::npos;
       p = out.find("{keyword}", p + keyword.size())) {
    out.replace(p, 9, keyword);
  }
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
  return n;
}

MoodSummary summary_of(int count, std::string trend, std::vector<std::string> keywords) {
  MoodSummary s;
  s.count = count;
  s.trend = std::move(trend);
  s.keywords = std::move(keywords);
  return s;
}

const FixedClock SATURDAY({2024, 6, 8, 10, 0, 0, 0});     // no events
const FixedClock CHRISTMAS({2024, 12, 25, 10, 0, 0, 0});  // Christmas and year-end review

TEST(Templates, EachStyleHasTenLevelsOfKeywordTemplates) {
  for (const auto& [type, table] : TextGenerator::TEMPLATE_MAP) {
    std::vector<int> levels;
    for (const auto& [level, texts] : *table) {
      levels.push_back(level);
      for (std::string_view t : texts) {
        EXPECT_NE(t.find("{keyword}"), std::string_view::npos) << type << " " << level;
        // With each {keyword} taken out, a brace that is left would belong to some other
        // placeholder, which nothing would fill.
        EXPECT_EQ(filled(t, "").find('{'), std::string::npos) << "only {keyword}: " << t;
      }
    }
    EXPECT_EQ(levels, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100})) << type;
  }
  // Addresses are compared, so the map must point at these very tables and not at equal copies.
  EXPECT_EQ(TextGenerator::TEMPLATE_MAP.at("crazy"), &CRAZY_TEMPLATES);
  EXPECT_EQ(TextGenerator::TEMPLATE_MAP.at("yinyang"), &YINYANG_TEMPLATES);
  EXPECT_EQ(TextGenerator::TEMPLATE_MAP.at("tucao"), &TUCAO_TEMPLATES);
  EXPECT_EQ(TUCAO_TEMPLATES.at(40)[0], "{keyword}，我真的是服了！能不能正常点！");
  EXPECT_EQ(YINYANG_TEMPLATES.at(100)[2],
            "我可真是太幸运了，{keyword}让我体验了人生的极致，此生无憾了呢~（咬牙）");
}

TEST(GenerateByTemplate, FramesTheWorkedExampleExactly) {
  // One draw is enough on this path: it picks the template, and 0.0 takes the first of the row.
  // Prefix and suffixes follow from the summary without chance.
  ScriptedRandom rng{0.0};
  TextGenerator gen(rng, SATURDAY);
  EXPECT_EQ(gen.generate_by_template("tucao", 40, {"加班"},
                                     summary_of(3, "escalating", {"加班", "累", "烦"})),
            "越来越离谱了家人们！加班，我真的是服了！能不能正常点！"
            "（今天的关键词：加班、累、烦）（今天第3次吐槽了）");
}

TEST(GenerateByTemplate, FramesByTrendCountAndKeywords) {
  struct Case {
    const char* type;
    MoodSummary summary;
    std::string prefix;
    std::string suffix;
  };
  // The keyword suffix starts at two keywords and stops after three: {"累"} gives none and five
  // give a、b、c. The count suffix starts at the second complaint, and its wording changes with the
  // count, as between 5 and 6 for yinyang. The trends "neutral" and "sideways" give no prefix.
  const Case cases[] = {
      {"crazy", summary_of(0, "neutral", {}), "", ""},
      {"crazy", summary_of(1, "cooling", {"累"}), "虽然消了点气，但还是要说：", ""},
      {"crazy", summary_of(2, "stable", {}), "持续输出：", "（第2次吐槽了，我容易吗！）"},
      {"yinyang", summary_of(5, "escalating", {}), "哦豁，看来今天不太行呢~",
       "（第5次了呢，真是充实的一天~）"},
      {"yinyang", summary_of(6, "stable", {"a", "b"}), "一如既往地~",
       "（今天的关键词：a、b）（今天第6次了，我可太有经验了呢~）"},
      {"tucao", summary_of(0, "cooling", {"a", "b"}), "虽然好点了，但还是要吐槽：",
       "（今天的关键词：a、b）"},
      {"tucao", summary_of(12, "sideways", {"a", "b", "c", "d", "e"}), "",
       "（今天的关键词：a、b、c）（第12次了家人们，离谱！）"},
  };
  for (const auto& c : cases) {
    ScriptedRandom rng{0.5};
    TextGenerator gen(rng, SATURDAY);
    // The draw 0.5 takes the second template of the row, and of the two keywords given just the
    // first goes into it.
    const std::string body = filled(TextGenerator::TEMPLATE_MAP.at(c.type)->at(30)[1], "老板");
    EXPECT_EQ(gen.generate_by_template(c.type, 30, {"老板", "开会"}, c.summary),
              c.prefix + body + c.suffix)
        << c.type << " count " << c.summary.count << " trend " << c.summary.trend;
  }
}

TEST(GenerateByTemplate, QuantizesTheLevelHalfToEvenWithinTenToHundred) {
  // The level is rounded in tens, halves to the even ten, then held within 10 to 100: 15 is 1.5
  // tens and gives 20, 25 is 2.5 tens and also gives 20. Both 0 and -20 end at 10, since the
  // tables have no row 0.
  const std::pair<int, int> cases[] = {{0, 10},  {10, 10},  {14, 10},   {15, 20},   {25, 20},
                                       {35, 40}, {96, 100}, {100, 100}, {130, 100}, {-20, 10}};
  for (auto [level, row] : cases) {
    ScriptedRandom rng{0.99};
    TextGenerator gen(rng, SATURDAY);
    EXPECT_EQ(gen.generate_by_template("yinyang", level, {"甩锅"}),
              filled(YINYANG_TEMPLATES.at(row)[2], "甩锅"))
        << level;
  }
}

TEST(GenerateByTemplate, FillsEveryPlaceholderWithTheFirstKeywordOrTheDefault) {
  // Three calls, one template draw each.
  ScriptedRandom rng{0.0, 0.0, 0.0};
  TextGenerator gen(rng, SATURDAY);
  const std::string ten = gen.generate_by_template("crazy", 100, {"内卷", "加班"});
  // This template repeats its placeholder ten times; the second keyword must not take turns with
  // the first.
  EXPECT_EQ(occurrences(ten, "内卷"), 10u);
  EXPECT_EQ(occurrences(ten, "加班"), 0u);
  EXPECT_EQ(ten.find('{'), std::string::npos);
  EXPECT_EQ(gen.generate_by_template("crazy", 10, {}), "我烦，但我忍住了。");
  // The keyword itself may look like a placeholder; it is not filled again.
  EXPECT_EQ(gen.generate_by_template("crazy", 10, {"{keyword}"}), "我{keyword}，但我忍住了。");
}

TEST(GenerateByTemplate, AnUnknownTypeGivesEmptyText) {
  // The script is empty, so an unknown type must be turned away before a template is drawn.
  ScriptedRandom rng{};
  TextGenerator gen(rng, SATURDAY);
  EXPECT_EQ(gen.generate_by_template("poem", 50, {"累"}, summary_of(3, "stable", {})), "");
}

TEST(GenerateRandomType, OnADayWithoutEventsPicksOneOfTheThreeStyles) {
  // The draw is spread over three styles: 0.34 * 3 = 1.02 gives the second, 0.67 * 3 = 2.01 and
  // 0.999 * 3 = 2.997 both give the third.
  const std::pair<double, const char*> cases[] = {
      {0.0, "crazy"}, {0.34, "yinyang"}, {0.67, "tucao"}, {0.999, "tucao"}};
  for (auto [draw, type] : cases) {
    ScriptedRandom rng{draw, 0.0};  // no event draw on such a day: style, then template
    TextGenerator gen(rng, SATURDAY);
    const auto [text, text_type] = gen.generate_random_type(60, {"开会"});
    EXPECT_EQ(text_type, type);
    EXPECT_EQ(text, filled(TextGenerator::TEMPLATE_MAP.at(type)->at(60)[0], "开会"));
    EXPECT_EQ(rng.left(), 0u);
  }
}

TEST(GenerateRandomType, OnAnEventDayADrawBelowPointFourGivesAnEventLine) {
  const MoodSummary busy = summary_of(9, "escalating", {"a", "b"});
  {
    // Event draw, then event (Christmas), then its second text: returned unframed.
    ScriptedRandom rng{0.39, 0.0, 0.5};
    TextGenerator gen(rng, CHRISTMAS);
    // Both the summary and the keyword are passed, yet neither shows in the event line.
    const auto [text, text_type] = gen.generate_random_type(80, {"加班"}, busy);
    EXPECT_EQ(text, "别人的圣诞：拆礼物。我的圣诞：拆需求");
    // Event lines belong to no style table and are reported under this type.
    EXPECT_EQ(text_type, "tucao");
    EXPECT_EQ(rng.left(), 0u);
  }
  {
    // 0.4 is not below the threshold: style (crazy), then template, framed by the summary.
    ScriptedRandom rng{0.4, 0.0, 0.0};
    TextGenerator gen(rng, CHRISTMAS);
    const auto [text, text_type] = gen.generate_random_type(80, {"加班"}, busy);
    EXPECT_EQ(text_type, "crazy");
    EXPECT_EQ(text, "越想越气！" + filled(CRAZY_TEMPLATES.at(80)[0], "加班") +
                        "（今天的关键词：a、b）（今天第9次了！我受够了！！！）");
    EXPECT_EQ(rng.left(), 0u);
  }
}

// Keeps each prompt and gives a fixed answer, so a test can tell the model's text from a
// template's and check the prompt word for word.
class RecordingClient final : public TextGenerationClient {
 public:
  std::string generate(const std::string& prompt) override {
    prompts.push_back(prompt);
    return "模型写的";
  }
  std::vector<std::string> prompts;
};

class FailingClient final : public TextGenerationClient {
 public:
  std::string generate(const std::string&) override { throw std::runtime_error("offline"); }
};

TEST(GenerateWithLlm, BuildsThePromptFromTypeLevelTextAndMood) {
  // Six keywords, of which the prompt names the first five.
  MoodSummary mood = summary_of(3, "cooling", {"加班", "累", "烦", "老板", "画饼", "开会"});
  mood.has_grudges = true;
  mood.avg_grudge = 45.2;
  const MoodSummary quiet;  // no complaint today: the average prints as the integer 0
  struct Case {
    const char* type;
    int level;
    std::optional<MoodSummary> summary;
    std::string prompt;
  };
  // "poem" has no templates, but here an unknown type falls back to the wording for tucao. Without
  // a summary the mood sentence is left out together with the blank line before it.
  const Case cases[] = {
      {"yinyang", 45, mood,
       "你是一个阴阳话术生成专家。请根据以下内容生成一段阴阳话术，怨气程度45%，"
       "要求语言生动有趣、情绪到位：\n\n老板又画饼\n\n"
       "用户今日心情数据：已吐槽3次，平均怨气45.2%，趋势逐渐冷却，"
       "高频词：加班、累、烦、老板、画饼。请结合这些数据生成更贴合用户心情的文案。"},
      {"crazy", 0, quiet,
       "你是一个发疯文学生成专家。请根据以下内容生成一段发疯文学，怨气程度0%，"
       "要求语言生动有趣、情绪到位：\n\n老板又画饼\n\n"
       "用户今日心情数据：已吐槽0次，平均怨气0%，趋势暂无趋势，"
       "高频词：。请结合这些数据生成更贴合用户心情的文案。"},
      {"poem", 73, std::nullopt,
       "你是一个吐槽文案生成专家。请根据以下内容生成一段吐槽文案，怨气程度73%，"
       "要求语言生动有趣、情绪到位：\n\n老板又画饼"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // No draws are scripted: when the client answers, no template may be picked on the side.
    ScriptedRandom rng{};
    TextGenerator gen(rng, SATURDAY);
    RecordingClient client;
    EXPECT_EQ(gen.generate_with_llm(c.type, c.level, "老板又画饼", c.summary, &client), "模型写的");
    ASSERT_EQ(client.prompts.size(), 1u);
    EXPECT_EQ(client.prompts[0], c.prompt);
  }
}

TEST(GenerateWithLlm, WithoutAWorkingClientFallsBackToTheTemplates) {
  const MoodSummary mood = summary_of(2, "stable", {});
  // In the fallback the user's text takes the place of the keyword, and the summary frames it as
  // in generate_by_template.
  const std::string expected =
      "继续吐槽：" + filled(TUCAO_TEMPLATES.at(20)[0], "又改需求") + "（今天第2次吐槽了）";
  FailingClient failing;
  // The list needs elements of one type, hence the casts. A null client and one that throws must
  // lead to the same text, and no exception may reach the caller.
  for (TextGenerationClient* client : {static_cast<TextGenerationClient*>(nullptr),
                                       static_cast<TextGenerationClient*>(&failing)}) {
    ScriptedRandom rng{0.0};
    TextGenerator gen(rng, SATURDAY);
    EXPECT_EQ(gen.generate_with_llm("tucao", 20, "又改需求", mood, client), expected);
  }
}

}  // namespace
}  // namespace vexling
