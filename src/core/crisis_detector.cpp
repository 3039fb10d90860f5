#include "core/crisis_detector.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <stdexcept>

#include "core/nlp.h"
#include "data/crisis_tables.h"
#include "util/utf8.h"

namespace vexling {

namespace {

constexpr std::size_t WINDOW_CHARS = 5;

// RE2's \s is ASCII only; "累　死了" must count its ideographic space as white space too.
std::string white_space_run() {
  std::string run = "[";
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (!utf8::is_space(cp)) continue;
    char32_t last = cp;
    while (utf8::is_space(last + 1)) ++last;
    char range[40];
    std::snprintf(range, sizeof range, "\\x{%X}-\\x{%X}", static_cast<unsigned>(cp),
                  static_cast<unsigned>(last));
    run += range;
    cp = last;
  }
  return run + "]*";
}

// "(?:a|b|...)" of literal words, or of whole patterns when quote is false.
std::string alternatives(std::span<const std::string_view> items, bool quote) {
  std::string out;
  for (std::string_view item : items) {
    out += out.empty() ? "(?:" : "|";
    out += quote ? RE2::QuoteMeta(item) : "(?:" + std::string(item) + ")";
  }
  return out + ")";
}

std::string false_positive_pattern() {
  const std::string ws = white_space_run();
  const std::string degree = alternatives(degree_complement_words, true) + ws + "死";
  const std::string de = alternatives(de_complement_words, true) + ws + "得?" + ws +
                         alternatives(de_complement_adverbs, true) + ws + "死";
  const std::string curse =
      alternatives(curse_words, true) + ws + "死" + ws + alternatives(curse_particles, true);
  return degree + "|" + de + "|" + curse;
}

RE2::Options options(bool case_sensitive) {
  RE2::Options opts;
  opts.set_case_sensitive(case_sensitive);
  opts.set_log_errors(false);
  return opts;
}

// Each table is one alternation: only whether any of its patterns is found matters, and one
// pass over the text keeps detection linear in its length.
// Every rule but the veto needs one of these in the text: a high-risk word, a direct
// pattern or a death word. Most texts hold none, and one pass tells them apart.
std::string any_rule_pattern() {
  return alternatives(high_risk_keywords, true) + "|" +
         alternatives(direct_crisis_patterns, false) + "|" +
         alternatives(death_related_words, true);
}

struct CrisisRegexes {
  RE2 any_rule{any_rule_pattern(), options(false)};
  RE2 direct{alternatives(direct_crisis_patterns, false), options(false)};
  RE2 high_risk{alternatives(high_risk_keywords, true), options(true)};
  RE2 false_positive{false_positive_pattern(), options(true)};
  RE2 intent{alternatives(intent_patterns, false), options(false)};

  CrisisRegexes() {
    for (const RE2* re : {&any_rule, &direct, &high_risk, &false_positive, &intent}) {
      if (!re->ok()) throw std::logic_error("crisis pattern: " + re->error());
    }
  }
};

const CrisisRegexes& regexes() {
  static const CrisisRegexes compiled;
  return compiled;
}

bool found(std::string_view text, const RE2& re) { return RE2::PartialMatch(text, re); }

bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

bool is_false_positive(std::string_view clean) { return found(clean, regexes().false_positive); }

bool tagged_verb_with_intent(std::string_view clean, std::string_view word) {
  return _analyze_word_pos(clean, word) == "v" && found(clean, regexes().intent);
}

// The up to five characters on each side of the first "死亡", joined.
bool positive_near_death(std::string_view clean, std::size_t at, std::size_t word_size) {
  const std::string_view before = clean.substr(0, at);
  const std::size_t before_chars = utf8::length(before);
  const std::string window =
      utf8::substr(before, before_chars - std::min(before_chars, WINDOW_CHARS)) +
      utf8::substr(clean.substr(at + word_size), 0, WINDOW_CHARS);
  return std::ranges::any_of(positive_context,
                             [&window](std::string_view word) { return contains(window, word); });
}

bool death_word_holds(std::string_view clean, std::string_view word, std::size_t at) {
  if (word == "死亡") {
    if (positive_near_death(clean, at, word.size())) return true;
    const std::string tag = _analyze_word_pos(clean, word);
    return tag == "n" || (tag == "v" && found(clean, regexes().intent));
  }
  if (word == "去死" || word == "寻死") {
    const bool intent = std::ranges::any_of(
        intent_verbs, [clean](std::string_view verb) { return contains(clean, verb); });
    if (intent) return true;
  }
  return tagged_verb_with_intent(clean, word);
}

bool death_word_rule(std::string_view clean) {
  return std::ranges::any_of(death_related_words, [clean](std::string_view word) {
    const std::size_t at = clean.find(word);
    return at != std::string_view::npos && death_word_holds(clean, word, at);
  });
}

}  // namespace

bool _is_false_positive_death(std::string_view text) {
  return is_false_positive(utf8::sanitize(text));
}

std::string _analyze_word_pos(std::string_view text, std::string_view word) {
  WordSegmenter* segmenter = word_segmenter();
  if (segmenter == nullptr) return {};
  try {
    for (const TaggedToken& token : segmenter->tag(text)) {
      if (contains(token.word, word)) return token.tag;
    }
  } catch (...) {
    // The segmenter is optional: whatever it throws only means "no tag".
  }
  return {};
}

bool detect_crisis(std::string_view text) {
  // Sanitised first: RE2 would not let "." cross a bad byte, so a crisis could be missed.
  const std::string clean = utf8::sanitize(text);
  if (!found(clean, regexes().any_rule)) return false;
  // Suicide or self-harm named outright is always a crisis: an intensifier elsewhere
  // ("我想死，累死了") must not hide it, so the false-positive veto skips this rule.
  if (found(clean, regexes().high_risk)) return true;
  if (is_false_positive(clean)) return false;
  return found(clean, regexes().direct) || death_word_rule(clean);
}

}  // namespace vexling
