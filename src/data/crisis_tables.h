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

}  // namespace vexling
