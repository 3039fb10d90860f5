/*
 * Turns a day's complaints into one summary line and closes the day with it. summarize_today reads
 * the rows and the average from the user database, has _generate_summary produce the text, stores
 * it, and only then clears that date from the journal, so an exception while storing leaves the
 * journal as it was. The text comes from the language client when one is given and answers;
 * otherwise it is built from mood_phrase and the most frequent keywords. apply_inherited_grudge
 * works separately, on the caller's analyzer.
 */
#include "core/daily_summarizer.h"

#include <cstdio>
#include <utility>

#include "core/keyword_rank.h"
#include "util/utf8.h"

namespace vexling {

namespace {

constexpr std::size_t PROMPT_TEXTS = 20;
constexpr std::size_t SUMMARY_KEYWORDS = 3;

}  // namespace

std::string mood_phrase(double avg_grudge) {
  if (avg_grudge >= 80) return "暴怒的一天";
  if (avg_grudge >= 60) return "怒气冲冲的一天";
  if (avg_grudge >= 40) return "烦躁不安的一天";
  if (avg_grudge >= 20) return "有些不爽的一天";
  return "还算平静的一天";
}

std::string summary_prompt(const std::vector<std::string>& texts, double avg_grudge) {
  // glibc's printf rounds the exact binary value with ties to even.
  char avg[32];
  // An average of 62.5 prints as 62 and 63.5 as 64. mood_phrase gets the unrounded value, so 59.7
  // reads 60 here but stays below its step at 60.
  std::snprintf(avg, sizeof avg, "%.0f", avg_grudge);
  std::string prompt = "请用一句话总结以下" + std::to_string(texts.size()) +
                       "条吐槽日志的心情状态（平均怨气值" + avg +
                       "%），要求生动有趣、体现情绪：\n\n";
  for (std::size_t i = 0; i < texts.size() && i < PROMPT_TEXTS; ++i) {
    if (i > 0) prompt += "\n";
    prompt += "- " + texts[i];
  }
  return prompt;
}

std::string DailySummarizer::_generate_summary(const std::vector<std::string>& texts,
                                               double avg_grudge,
                                               TextGenerationClient* llm_client) const {
  if (llm_client != nullptr) {
    try {
      const std::string result = llm_client->generate(summary_prompt(texts, avg_grudge));
      if (!result.empty()) return utf8::trim(result);
    } catch (...) {
      // An unavailable service falls back to the rule-based text.
    }
  }
  // A fresh analyzer: reading keywords must not touch the running grudge.
  const EmotionAnalyzer analyzer;
  std::vector<std::string> words;
  // Repeats are kept so that most_frequent can count across texts; a non-blank text without a
  // negative word adds the fallback "烦", which counts too.
  for (const std::string& text : texts) {
    const auto found = analyzer.get_keywords(text);
    words.insert(words.end(), found.begin(), found.end());
  }
  const std::vector<std::string> top = most_frequent(words, SUMMARY_KEYWORDS);
  std::string summary = mood_phrase(avg_grudge);
  for (std::size_t i = 0; i < top.size(); ++i) summary += (i == 0 ? "，关键词：" : "、") + top[i];
  return summary;
}

std::string DailySummarizer::summarize_today(const std::string& user_id, std::optional<Date> day,
                                             TextGenerationClient* llm_client) {
  const Date date = day.value_or(_user_db.clock().today());
  const std::vector<Record> rows = _user_db.get_today_complaints(user_id, date);
  if (rows.empty()) return {};

  std::vector<std::string> texts;
  // Rows with empty text are dropped, yet the day is still closed: if all are empty, the
  // rule-based summary is the mood phrase alone.
  for (const Record& row : rows) {
    if (std::string text = row.text("text"); !text.empty()) texts.push_back(std::move(text));
  }
  // Over the whole day, an earlier summary of it included.
  const double avg = _user_db.day_figures(user_id, date).avg_grudge;
  const std::string summary = _generate_summary(texts, avg, llm_client);
  _user_db.daily_summarize(user_id, summary, date);
  _mood_history.clear_today(date);
  return summary;
}

double DailySummarizer::apply_inherited_grudge(const std::string& user_id,
                                               EmotionAnalyzer& analyzer) {
  const double inherited = _user_db.get_inherited_grudge(user_id);
  // With nothing inherited, the analyzer keeps its current grudge.
  if (inherited > 0) analyzer.set_grudge(inherited);
  return inherited;
}

}  // namespace vexling
