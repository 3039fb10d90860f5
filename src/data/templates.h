#pragma once
// Share-text templates by style and level. A template may hold "{keyword}" any number of
// times and no other placeholder.

#include <array>
#include <map>
#include <string_view>

namespace vexling {

// Level 10, 20, ..., 100 to its three templates.
using TemplateTable = std::map<int, std::array<std::string_view, 3>>;

extern const TemplateTable CRAZY_TEMPLATES;
extern const TemplateTable YINYANG_TEMPLATES;
extern const TemplateTable TUCAO_TEMPLATES;

}  // namespace vexling
