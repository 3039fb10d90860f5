/*
 * Builds a short text from a random template of one of three styles, puts a keyword into it and,
 * when a mood summary is given, adds an opening chosen by trend and an ending chosen by the number
 * of complaints. The style is either given or drawn at random; on a day with events a draw may
 * pick an event line instead. With a client, the text comes from a prompt, and the template path
 * serves as the fallback.
 */
#include "core/text_generator.h"

#include <algorithm>
#include <array>

#include "config.h"
#include "data/holiday_events.h"

namespace vexling {
namespace {

constexpr std::array<std::string_view, 3> TEXT_TYPES{"crazy", "yinyang", "tucao"};
constexpr std::string_view DEFAULT_KEYWORD = "烦";
constexpr double EVENT_TEXT_CHANCE = 0.4;

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a keyword that itself contains the placeholder
  // is not expanded again and the loop ends. An empty from would match at every position and must
  // not be passed.
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

std::string join_first(const std::vector<std::string>& words, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < std::min(count, words.size()); ++i) {
    if (i > 0) out += "、";
    out += words[i];
  }
  return out;
}

// An entry of a two-level table, empty when either key is unknown.
std::string_view lookup(
    const std::map<std::string_view, std::map<std::string_view, std::string_view>>& table,
    std::string_view outer, std::string_view inner) {
  const auto row = table.find(outer);
  if (row == table.end()) return {};
  const auto cell = row->second.find(inner);
  return cell == row->second.end() ? std::string_view{} : cell->second;
}

// A count of 1 is low, 2 to 5 are mid and 6 upwards is high; the names must match the inner keys
// of ACCUMULATION_SUFFIX.
std::string_view count_band(int count) {
  if (count <= 1) return "low";
  return count <= 5 ? "mid" : "high";
}

std::string_view type_name(std::string_view text_type) {
  if (text_type == "crazy") return "发疯文学";
  if (text_type == "yinyang") return "阴阳话术";
  return "吐槽文案";
}

std::string_view trend_name(std::string_view trend) {
  static const std::map<std::string_view, std::string_view> NAMES{{"escalating", "持续升温"},
                                                                  {"cooling", "逐渐冷却"},
                                                                  {"stable", "保持稳定"},
                                                                  {"neutral", "暂无趋势"}};
  const auto it = NAMES.find(trend);
  return it == NAMES.end() ? std::string_view{} : it->second;
}

}  // namespace

const std::map<std::string_view, const TemplateTable*> TextGenerator::TEMPLATE_MAP{
    {"crazy", &CRAZY_TEMPLATES},
    {"yinyang", &YINYANG_TEMPLATES},
    {"tucao", &TUCAO_TEMPLATES},
};

const std::map<std::string_view, std::map<std::string_view, std::string_view>>
    TextGenerator::TREND_PREFIX{
        {"crazy",
         {{"escalating", "越想越气！"},
          {"cooling", "虽然消了点气，但还是要说："},
          {"stable", "持续输出："},
          {"neutral", ""}}},
        {"yinyang",
         {{"escalating", "哦豁，看来今天不太行呢~"},
          {"cooling", "消气了？那我说两句~"},
          {"stable", "一如既往地~"},
          {"neutral", ""}}},
        {"tucao",
         {{"escalating", "越来越离谱了家人们！"},
          {"cooling", "虽然好点了，但还是要吐槽："},
          {"stable", "继续吐槽："},
          {"neutral", ""}}},
    };

const std::map<std::string_view, std::map<std::string_view, std::string_view>>
    TextGenerator::ACCUMULATION_SUFFIX{
        {"crazy",
         {{"low", ""},
          {"mid", "（第{n}次吐槽了，我容易吗！）"},
          {"high", "（今天第{n}次了！我受够了！！！）"}}},
        {"yinyang",
         {{"low", ""},
          {"mid", "（第{n}次了呢，真是充实的一天~）"},
          {"high", "（今天第{n}次了，我可太有经验了呢~）"}}},
        {"tucao",
         {{"low", ""}, {"mid", "（今天第{n}次吐槽了）"}, {"high", "（第{n}次了家人们，离谱！）"}}},
    };

std::pair<std::string, std::string> TextGenerator::generate_random_type(
    int level, const std::vector<std::string>& keywords,
    const std::optional<MoodSummary>& summary) {
  const EventList events = get_today_events(_clock);
  // Events are tested first, so on a day without any no random number is drawn here. On other days
  // an event line is tried when the draw falls below 0.4; it ignores level, keywords and summary
  // and is labelled as tucao.
  if (!events.empty() && _rng.uniform() < EVENT_TEXT_CHANCE) {
    std::string text = get_event_template(events, _rng);
    if (!text.empty()) return {std::move(text), "tucao"};
  }
  // Reached also when the event template came back empty, so the caller still gets a template
  // text.
  const std::string_view text_type = _rng.pick(TEXT_TYPES);
  return {generate_by_template(text_type, level, keywords, summary), std::string(text_type)};
}

std::string TextGenerator::generate_by_template(std::string_view text_type, int level,
                                                const std::vector<std::string>& keywords,
                                                const std::optional<MoodSummary>& summary) {
  const auto table = TEMPLATE_MAP.find(text_type);
  if (table == TEMPLATE_MAP.end()) return {};
  // Level 0 has no templates of its own: it speaks like level 10.
  const int quantized = std::max(10, level_for_grudge(level));
  const std::string_view tmpl = _rng.pick(table->second->at(quantized));
  // Only the first keyword is used; an empty list falls back to the default word.
  const std::string_view keyword = keywords.empty() ? DEFAULT_KEYWORD : keywords.front();
  std::string text = replace_all(std::string(tmpl), "{keyword}", keyword);
  return summary ? _apply_mood_context(text, text_type, *summary) : text;
}

std::string TextGenerator::_apply_mood_context(const std::string& text, std::string_view text_type,
                                               const MoodSummary& summary) {
  const std::string_view prefix = lookup(TREND_PREFIX, text_type, summary.trend);
  // For tucao with trend cooling and count 3 the band is mid, so the prefix is the cooling line
  // and {n} becomes 3. A type or trend without an entry yields an empty string, which adds
  // nothing.
  std::string suffix =
      replace_all(std::string(lookup(ACCUMULATION_SUFFIX, text_type, count_band(summary.count))),
                  "{n}", std::to_string(summary.count));
  // A single keyword gets no list. With 老板 and 加班 the ending starts with （今天的关键词：老板、加班） and the
  // count remark follows; at most three words are named.
  if (summary.keywords.size() >= 2) {
    suffix = "（今天的关键词：" + join_first(summary.keywords, 3) + "）" + suffix;
  }
  return std::string(prefix) + text + suffix;
}

std::string TextGenerator::generate_with_llm(std::string_view text_type, int level,
                                             const std::string& user_text,
                                             const std::optional<MoodSummary>& summary,
                                             TextGenerationClient* client) {
  const auto from_templates = [&] {
    return generate_by_template(text_type, level, {user_text}, summary);
  };
  if (client == nullptr) return from_templates();

  const std::string name(type_name(text_type));
  std::string prompt = "你是一个" + name + "生成专家。请根据以下内容生成一段" + name +
                       "，怨气程度" + std::to_string(level) +
                       "%，要求语言生动有趣、情绪到位：\n\n" + user_text;
  if (summary) {
    // The summary goes into the prompt as figures and names instead of through
    // _apply_mood_context, so only the fallback text gets the prefix and suffix. Up to five
    // keywords are named here, against three in a template's ending.
    prompt += "\n\n用户今日心情数据：已吐槽" + std::to_string(summary->count) + "次，平均怨气" +
              format_grudge_figure(*summary, summary->avg_grudge) + "%，趋势" +
              std::string(trend_name(summary->trend)) + "，高频词：" +
              join_first(summary->keywords, 5) + "。请结合这些数据生成更贴合用户心情的文案。";
  }
  try {
    return client->generate(prompt);
  } catch (...) {
    // The service is optional: any failure falls back to the templates.
    return from_templates();
  }
}

}  // namespace vexling
