/*
 * Picks permissions, writes and syncs a temporary file, renames it over the target, and deletes
 * the temporary when either step fails.
 */
#include "core/atomic_file.h"

#include <optional>
#include <string>

#include "util/paths.h"

namespace vexling {

namespace fs = std::filesystem;

std::error_code write_file_atomically(const fs::path& target, std::string_view content,
                                      FileMode mode) {
  return write_file_atomically(
      target, [content](const os::WritePiece& write) { return write(content); }, mode);
}

std::error_code write_file_atomically(const fs::path& target, const os::ContentProducer& content,
                                      FileMode mode) {
  std::error_code ec;
  std::optional<fs::perms> perms;
  if (mode == FileMode::owner_only) {
    perms = os::OWNER_READ_WRITE;
  } else if (const fs::file_status old = fs::status(target, ec); fs::is_regular_file(old)) {
    perms = old.permissions();  // a replaced file keeps who may read it
  }
  // The suffix follows the whole name, so "notes.json" gives "notes.json.tmp" in the same folder,
  // where a rename need not cross file systems.
  const fs::path temp = path_from_utf8(path_to_utf8(target) + ".tmp");
  fs::remove(temp, ec);  // left over from a crash mid-write
  std::error_code error = os::write_file_synced(temp, content, perms);
  // Runs only after the write and sync succeeded, so a partial file cannot replace target.
  if (!error) error = os::replace_file_durably(temp, target);
  if (error) fs::remove(temp, ec);
  return error;
}

}  // namespace vexling
