#pragma once
// Durable file writes. Plain C++ over the operating system's calls; compiled into
// vexling_core beside sys_paths.

#include <filesystem>
#include <string_view>

namespace vexling::platform {

// Creates or truncates file (owner-only, never through a link), writes content and flushes
// it to the disk before returning. False when any step fails.
bool write_file_synced(const std::filesystem::path& file, std::string_view content);

// Renames from over to and makes the new name itself durable (on POSIX the folder's entry is
// synced too; otherwise a power cut can bring the old file back). False when the rename fails;
// the rename stands even when only the folder sync fails.
bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vexling::platform
