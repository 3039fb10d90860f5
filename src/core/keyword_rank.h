#pragma once
// The most frequent words of a list, for the day's keywords.

#include <cstddef>
#include <string>
#include <vector>

namespace vexling {

// Up to n distinct words, most frequent first; equal counts keep the order of first
// occurrence.
std::vector<std::string> most_frequent(const std::vector<std::string>& words, std::size_t n);

}  // namespace vexling
