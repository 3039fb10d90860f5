/*
 * Goes through std::u8string so that narrow bytes count as UTF-8 whatever the platform's own
 * encoding is.
 */
#include "util/paths.h"

namespace vexling {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace vexling
