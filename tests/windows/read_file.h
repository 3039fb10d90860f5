#pragma once
// A file's bytes as they are on the disk.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vexling::testing {

// Empty when the file cannot be read.
inline std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace vexling::testing
