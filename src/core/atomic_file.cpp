#include "core/atomic_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "util/paths.h"

namespace vexling {

namespace {

// SQLite's own OS layer already syncs files portably (fsync, FlushFileBuffers); going
// through it keeps operating-system calls out of this file.
bool write_and_sync(const std::string& name, std::string_view content) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr) return false;
  const std::size_t slots =
      (static_cast<std::size_t>(vfs->szOsFile) + sizeof(std::max_align_t) - 1) /
      sizeof(std::max_align_t);
  auto storage = std::make_unique<std::max_align_t[]>(slots);  // zeroed: no methods yet
  auto* file = reinterpret_cast<sqlite3_file*>(storage.get());
  // The OS layer expects a name followed by an empty parameter list (two more NULs).
  const std::string zname = name + std::string(2, '\0');
  int out_flags = 0;
  int rc =
      vfs->xOpen(vfs, zname.c_str(), file,
                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_TEMP_JOURNAL, &out_flags);
  constexpr std::size_t CHUNK = 1 << 16;  // the OS layer writes at most 128 KiB per call
  for (std::size_t done = 0; rc == SQLITE_OK && done < content.size(); done += CHUNK) {
    const std::size_t n = std::min(CHUNK, content.size() - done);
    rc = file->pMethods->xWrite(file, content.data() + done, static_cast<int>(n),
                                static_cast<sqlite3_int64>(done));
  }
  if (rc == SQLITE_OK) rc = file->pMethods->xSync(file, SQLITE_SYNC_FULL);
  if (file->pMethods != nullptr && file->pMethods->xClose(file) != SQLITE_OK) rc = SQLITE_IOERR;
  return rc == SQLITE_OK;
}

}  // namespace

bool write_file_atomically(const std::filesystem::path& target, std::string_view content) {
  const std::filesystem::path temp = path_from_utf8(path_to_utf8(target) + ".tmp");
  std::error_code ec;
  std::filesystem::remove(temp, ec);  // left over from a crash mid-write
  if (write_and_sync(path_to_utf8(temp), content)) {
    std::filesystem::rename(temp, target, ec);
    if (!ec) return true;
  }
  std::filesystem::remove(temp, ec);
  return false;
}

}  // namespace vexling
