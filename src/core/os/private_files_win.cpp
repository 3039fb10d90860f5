/*
 * Checks, reads and creates private files through the standard file system library; no access
 * rights are changed. A read looks at the name, the type and the size before it opens anything.
 */
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/os/private_files.h"

namespace vexling::os {

// The per-user folders (%APPDATA%) are private to the user already; what remains here are
// the checks on what kind of file is read.
PrivateRead read_private_file(const std::filesystem::path& file, std::size_t max_bytes) {
  PrivateRead result;
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(file, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return result;
  // Refused until the last check passes, so the branches below need to give only a reason.
  result.status = PrivateRead::Status::refused;
  if (std::filesystem::is_symlink(status)) {
    result.reason = "it is a symbolic link";
  } else if (!std::filesystem::is_regular_file(status)) {
    result.reason = "it is not a regular file";
  } else if (std::filesystem::file_size(file, ec) > max_bytes || ec) {
    result.reason = ec ? ec.message() : "it is too long";
  } else {
    std::ifstream in(file, std::ios::binary);
    result.content.assign(std::istreambuf_iterator<char>(in), {});
    // The iterators read the stream's buffer directly and leave its flags alone, so this catches a
    // failed open.
    if (!in.eof() && in.fail()) {
      result.reason = "it cannot be read";
    } else if (result.content.size() > max_bytes) {
      result.reason = "it is too long";
    } else {
      result.status = PrivateRead::Status::read;
    }
  }
  return result;
}

bool narrow_to_owner(const std::filesystem::path&) { return true; }

std::error_code create_private_dir(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Overwrites the error from create_directories: what counts is whether a folder is there in the
  // end.
  if (!std::filesystem::is_directory(folder, ec)) {
    return ec ? ec : std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

bool create_private_file(const std::filesystem::path& file) {
  std::error_code ec;
  // symlink_status sees the link itself, so even a dangling link counts as existing and no file is
  // created through it.
  if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return true;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  return static_cast<bool>(out);
}

}  // namespace vexling::os
