#include "platform/single_instance.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX  // MinGW's C++ headers define it already
#define NOMINMAX
#endif
#include <windows.h>

#include <QString>
#include <stdexcept>
#include <string>

namespace vexling::platform {

bool acquire_single_instance(const std::string& name) {
  const std::wstring wide = QString::fromStdString(name).toStdWString();
  // The handle is never closed: the system drops the mutex when the process ends.
  CreateMutexW(nullptr, FALSE, wide.c_str());
  return GetLastError() != ERROR_ALREADY_EXISTS;
}

bool acquire_data_folder_lock(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / DATA_FOLDER_LOCK;
  // The handle is never closed either: the system drops the lock when the process ends.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot lock " + path.string() + ": error " +
                             std::to_string(GetLastError()));
  }
  OVERLAPPED whole{};
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    return true;
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (error == ERROR_LOCK_VIOLATION) return false;
  throw std::runtime_error("cannot lock " + path.string() + ": error " + std::to_string(error));
}

}  // namespace vexling::platform
