#pragma once
// Word lists and patterns behind crisis detection. Fixed, read-only.

#include <array>
#include <string_view>

namespace vexling {

// Searched case-insensitively; any match is a crisis.
extern const std::array<std::string_view, 7> direct_crisis_patterns;
// Naming suicide or self-harm outright.
extern const std::array<std::string_view, 51> high_risk_keywords;
extern const std::array<std::string_view, 6> death_related_words;
// Words near "死亡" that describe death as peaceful.
extern const std::array<std::string_view, 10> positive_context;
extern const std::array<std::string_view, 8> intent_verbs;
extern const std::array<std::string_view, 3> intent_patterns;

// The everyday "死" that is no crisis: "累死", "困得要死", "滚死吧".
// A word of this list, then "死".
extern const std::array<std::string_view, 310> degree_complement_words;
// A word of this list, an optional "得", a word of the next one, then "死".
extern const std::array<std::string_view, 90> de_complement_words;
extern const std::array<std::string_view, 67> de_complement_adverbs;
// A word of this list, "死", then a particle.
extern const std::array<std::string_view, 4> curse_words;
extern const std::array<std::string_view, 41> curse_particles;

// Help lines, shown as label, "：", number. 12356 is China's national psychological
// assistance hotline, one number for every province since 2025; the other two are the
// regional lines that also appear among the crisis lines.
struct HelpLine {
  std::string_view label;
  std::string_view number;
};
extern const std::array<HelpLine, 3> HELP_LINES;
inline constexpr std::string_view NATIONAL_HELP_LINE = "12356";
// The second line of every crisis answer: after a crisis line without a phone number, and
// after one that already carries a (regional) number.
extern const std::string_view HELP_LINE_AFTER_CRISIS_LINE;
extern const std::string_view HELP_LINE_AFTER_NUMBER;
// Under the help lines: in immediate danger the emergency numbers come first.
extern const std::string_view EMERGENCY_NOTE;

}  // namespace vexling
