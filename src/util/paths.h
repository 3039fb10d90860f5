#pragma once
// UTF-8 <-> filesystem paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace vexling {

std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace vexling
