#pragma once
// Compile-time check of the fixed text tables: a list shorter than its declared size leaves
// empty entries, and an empty word is found in every text.

#include <algorithm>
#include <span>
#include <string_view>

namespace vexling {

constexpr bool all_filled(std::span<const std::string_view> list) {
  return std::ranges::none_of(list, [](std::string_view item) { return item.empty(); });
}

}  // namespace vexling
