#pragma once
// Replacing a whole file so that a crash, a power cut or a full disk leaves either the old
// or the new content, never a mix or a truncated file.

#include <filesystem>
#include <string_view>

#include "core/os/sys_files.h"

namespace vexling {

// Writes content to a temporary file beside target, syncs it to disk and renames it over
// target. Returns false (target untouched, temporary file removed) when any step fails.
bool write_file_atomically(const std::filesystem::path& target, std::string_view content);
// The same, with the content produced piece by piece while target still holds the old one.
bool write_file_atomically(const std::filesystem::path& target, const os::ContentProducer& content);

}  // namespace vexling
