#include <windows.h>

#include <algorithm>

#include "core/os/sys_files.h"

namespace vexling::os {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

}  // namespace

// perms is not used: a new file takes its folder's access rules, and the per-user folders
// are private already.
std::error_code write_file_synced(const std::filesystem::path& file, const ContentProducer& content,
                                  std::optional<std::filesystem::perms>) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  std::error_code error;
  const bool produced = content([&](std::string_view piece) {
    for (std::size_t done = 0; done < piece.size();) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(piece.size() - done, 1 << 20));
      DWORD written = 0;
      if (!WriteFile(h, piece.data() + done, chunk, &written, nullptr)) {
        error = last_error();
        return false;
      }
      if (written == 0) {
        error = std::make_error_code(std::errc::io_error);
        return false;
      }
      done += written;
    }
    return true;
  });
  if (!error && !produced) error = std::make_error_code(std::errc::operation_canceled);
  if (!error && !FlushFileBuffers(h)) error = last_error();
  if (!CloseHandle(h) && !error) error = last_error();
  return error;
}

// A virus scanner or a backup tool that holds the target open makes the rename fail for a
// moment; it is tried again over about 200 ms before the failure counts.
std::error_code replace_file_durably(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
  constexpr int ATTEMPTS = 5;
  constexpr DWORD PAUSE_MS = 50;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (!held || attempt == ATTEMPTS) return {static_cast<int>(error), std::system_category()};
    Sleep(PAUSE_MS);
  }
}

}  // namespace vexling::os
