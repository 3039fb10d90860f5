#pragma once
// The most frequent words of a list, for the day's keywords.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexling {

// Up to n distinct words, most frequent first; equal counts keep the order of first
// occurrence.
std::vector<std::string> most_frequent(const std::vector<std::string>& words, std::size_t n);

// How many of a day's most frequent keywords its daily_mood row keeps.
inline constexpr std::size_t DAY_KEYWORDS = 10;

// The words of a stored keywords column (joined with ","); none for an empty text.
std::vector<std::string> split_keywords(std::string_view joined);

}  // namespace vexling
