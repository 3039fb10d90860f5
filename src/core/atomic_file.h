#pragma once
// Replacing a whole file so that a crash, a power cut or a full disk leaves either the old
// or the new content, never a mix or a truncated file.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/os/sys_files.h"

namespace vexling {

// Who may read a written file.
enum class FileMode {
  owner_only,  // only its owner, whatever the umask: files holding what the user wrote
  normal,      // the replaced file's permissions, else what the umask gives a new file
};

// Writes content to a temporary file beside target, syncs it to disk and renames it over
// target. The system's reason when a step fails (then target is untouched and the temporary
// file removed), std::errc::operation_canceled when content abandons the write; empty when
// target holds the new content.
[[nodiscard]] std::error_code write_file_atomically(const std::filesystem::path& target,
                                                    std::string_view content, FileMode mode);
// The same, with the content produced piece by piece while target still holds the old one.
[[nodiscard]] std::error_code write_file_atomically(const std::filesystem::path& target,
                                                    const os::ContentProducer& content,
                                                    FileMode mode);

}  // namespace vexling
