#pragma once
// Durable file writes over the operating system's calls.

#include <filesystem>
#include <functional>
#include <string_view>

namespace vexling::os {

// Writes one piece of a file's content; false when it could not be written.
using WritePiece = std::function<bool(std::string_view)>;
// Produces a file's content piece by piece, so that it never has to be held whole; false
// abandons the write.
using ContentProducer = std::function<bool(const WritePiece&)>;

// Creates or truncates file (owner-only, never through a link), writes what content produces
// and flushes it to the disk before returning. False when any step fails.
bool write_file_synced(const std::filesystem::path& file, const ContentProducer& content);

// Renames from over to and makes the new name itself durable (on POSIX the folder's entry is
// synced too; otherwise a power cut can bring the old file back). False when the rename fails;
// the rename stands even when only the folder sync fails.
bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vexling::os
