#pragma once
// Durable file writes. Plain C++ over the operating system's calls; compiled into
// vexling_core beside sys_paths.

#include <filesystem>
#include <string_view>

namespace vexling::platform {

// Creates or truncates file, writes content and flushes it to the disk before returning.
// False when any step fails.
bool write_file_synced(const std::filesystem::path& file, std::string_view content);

}  // namespace vexling::platform
