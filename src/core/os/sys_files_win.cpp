#include <windows.h>

#include <algorithm>

#include "core/os/sys_files.h"

namespace vexling::os {

bool write_file_synced(const std::filesystem::path& file, const ContentProducer& content) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = content([h](std::string_view piece) {
    for (std::size_t done = 0; done < piece.size();) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(piece.size() - done, 1 << 20));
      DWORD written = 0;
      if (!WriteFile(h, piece.data() + done, chunk, &written, nullptr) || written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  });
  ok = ok && FlushFileBuffers(h);
  return CloseHandle(h) && ok;
}

bool replace_file_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace vexling::os
