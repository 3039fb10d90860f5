#pragma once
// Recognises complaint texts that suggest a risk of suicide or self-harm, apart from the
// everyday "死" of intensifiers ("饿死了") and curses ("你去死吧").

#include <string>
#include <string_view>

namespace vexling {

// Works on any bytes: each invalid UTF-8 byte counts as one U+FFFD.
bool detect_crisis(std::string_view text);

// Internal steps of detect_crisis, reachable for tests.
// True when the text holds an intensifier or curse form of "死" anywhere.
bool _is_false_positive_death(std::string_view text);
// Tag of the first token of the installed segmenter's tagged cut that contains word; empty
// without a segmenter, on its failure, or when no token fits.
std::string _analyze_word_pos(std::string_view text, std::string_view word);

}  // namespace vexling
