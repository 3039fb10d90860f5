#pragma once
// Files and folders only their owner may use, whatever the umask, and never reached through
// a symbolic link. On Windows the per-user folders are private already: only the link and
// file-type checks apply there.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace vexling::os {

struct PrivateRead {
  enum class Status { read, missing, refused };
  Status status = Status::missing;
  std::string content;
  std::string reason;  // why it was refused
};

// Reads a small file of this user: refused when it is a symbolic link, not a regular file
// (a named pipe never blocks the read), someone else's, or longer than max_bytes. Group and
// other access are removed from it first.
PrivateRead read_private_file(const std::filesystem::path& file, std::size_t max_bytes);

// Removes group and other access from a regular file or folder of this user; a symbolic link
// (or anything else) is left alone. False when the modes could not be narrowed.
bool narrow_to_owner(const std::filesystem::path& path);

// Creates the folder (its parents as the system makes them) owner-only; an existing one is
// narrowed, unless it is a link to a folder, which is used as it is. The error when it is
// not a folder afterwards.
std::error_code create_private_dir(const std::filesystem::path& folder);

// Creates an empty owner-only file unless something exists at that name already (then it is
// only narrowed); never through a link. False when neither worked.
bool create_private_file(const std::filesystem::path& file);

}  // namespace vexling::os
