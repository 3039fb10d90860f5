#pragma once
// Share-card texts: a template by style and level with the user's keyword filled in,
// framed by the day's mood; on special days sometimes a holiday line instead.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/mood_summary.h"
#include "core/nlp.h"
#include "data/templates.h"
#include "util/clock.h"
#include "util/random.h"

namespace vexling {

class TextGenerator {
 public:
  // Text type ("crazy", "yinyang", "tucao") to its template table.
  static const std::map<std::string_view, const TemplateTable*> TEMPLATE_MAP;
  // Text type, then trend ("escalating", "cooling", "stable", "neutral"), to a prefix.
  static const std::map<std::string_view, std::map<std::string_view, std::string_view>>
      TREND_PREFIX;
  // Text type, then count band ("low", "mid", "high"), to a suffix with "{n}".
  static const std::map<std::string_view, std::map<std::string_view, std::string_view>>
      ACCUMULATION_SUFFIX;

  // Both sources must outlive the generator; the clock decides which day's events count.
  TextGenerator(Random& rng, const Clock& clock) : _rng(rng), _clock(clock) {}

  // The text and its type.
  std::pair<std::string, std::string> generate_random_type(
      int level, const std::vector<std::string>& keywords,
      const std::optional<MoodSummary>& summary = std::nullopt);

  // Empty for an unknown text type.
  std::string generate_by_template(std::string_view text_type, int level,
                                   const std::vector<std::string>& keywords,
                                   const std::optional<MoodSummary>& summary = std::nullopt);

  // The client's text for a prompt built from the arguments; without a client, or when it
  // fails, the template text with the user's text as the keyword.
  std::string generate_with_llm(std::string_view text_type, int level, const std::string& user_text,
                                const std::optional<MoodSummary>& summary = std::nullopt,
                                TextGenerationClient* client = nullptr);

 private:
  static std::string _apply_mood_context(const std::string& text, std::string_view text_type,
                                         const MoodSummary& summary);

  Random& _rng;
  const Clock& _clock;
};

}  // namespace vexling
