#include "platform/single_instance.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <QString>

namespace vexling::platform {

bool acquire_single_instance(const std::string& name) {
  const std::wstring wide = QString::fromStdString(name).toStdWString();
  // The handle is never closed: the system drops the mutex when the process ends.
  CreateMutexW(nullptr, FALSE, wide.c_str());
  return GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace vexling::platform
