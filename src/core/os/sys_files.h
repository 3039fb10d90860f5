#pragma once
// Durable file writes over the operating system's calls.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

namespace vexling::os {

// Writes one piece of a file's content; false when it could not be written.
using WritePiece = std::function<bool(std::string_view)>;
// Produces a file's content piece by piece, so that it never has to be held whole; false
// abandons the write.
using ContentProducer = std::function<bool(const WritePiece&)>;

// Read and write for the owner alone.
inline constexpr std::filesystem::perms OWNER_READ_WRITE =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Creates or truncates file (never through a link), gives it exactly the permissions perms
// (none: what the umask leaves of read and write for all), writes what content produces and
// flushes it to the disk before returning. On Windows the file takes its folder's access
// rules instead of perms. The system's reason when a step fails;
// std::errc::operation_canceled when content abandons the write.
std::error_code write_file_synced(const std::filesystem::path& file, const ContentProducer& content,
                                  std::optional<std::filesystem::perms> perms);

// Renames from over to and makes the new name itself durable (on POSIX the folder's entry is
// synced too; otherwise a power cut can bring the old file back). The system's reason when
// the rename fails; the rename stands even when only the folder sync fails.
std::error_code replace_file_durably(const std::filesystem::path& from,
                                     const std::filesystem::path& to);

}  // namespace vexling::os
