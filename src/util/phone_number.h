#pragma once
// Phone numbers inside a text: runs of ASCII digits and hyphens that start with a digit.

#include <string_view>

namespace vexling {

// A character such a run is made of.
constexpr bool is_number_char(char32_t cp) { return (cp >= U'0' && cp <= U'9') || cp == U'-'; }

// True when the text holds a run with at least five digits ("12356", "400-161-9995"); a
// short count such as "24" in "24小时" is no phone number.
bool has_phone_number(std::string_view text);

}  // namespace vexling
