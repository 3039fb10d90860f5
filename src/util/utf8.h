#pragma once
// UTF-8 text at every API; lengths and slices count code points. Every byte that does not
// start a well-formed sequence counts as one U+FFFD, so bad input never throws.

#include <cstddef>
#include <string>
#include <string_view>

namespace vexling::utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes the code point starting at text[pos] and advances pos past it.
char32_t next(std::string_view text, std::size_t& pos);

std::u32string decode(std::string_view text);
void append(std::string& out, char32_t cp);
std::string encode(std::u32string_view text);

// Well-formed UTF-8 with every bad byte replaced by U+FFFD.
std::string sanitize(std::string_view text);
bool is_valid(std::string_view text);

std::size_t length(std::string_view text);
// Up to count code points starting at code point index start.
std::string substr(std::string_view text, std::size_t start,
                   std::size_t count = std::string_view::npos);

// The Unicode White_Space property (U+3000, U+00A0, tabs, line breaks ...).
bool is_space(char32_t cp);
std::string trim(std::string_view text);
bool is_blank(std::string_view text);

}  // namespace vexling::utf8
