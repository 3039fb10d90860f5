// The value "Vexling" under HKCU\Software\Microsoft\Windows\CurrentVersion\Run, which
// Windows runs at log-in: the quoted path of the running executable.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "platform/autostart.h"

namespace vexling::platform {
namespace {

constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* VALUE_NAME = L"Vexling";

// ERROR_SUCCESS is 0 and gives an error_code that tests as no error, so a successful status can be
// passed through here too.
std::error_code system_error(LSTATUS status) {
  return {static_cast<int>(status), std::system_category()};
}

class RegistryAutostart final : public Autostart {
 public:
  bool available() const override { return true; }

  // The null buffers ask only whether the value exists as a string; the path in it is not compared
  // with the running executable.
  bool enabled() const override {
    return RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME, RRF_RT_REG_SZ, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
  }

  std::error_code set_enabled(bool on) override {
    if (!on) {
      const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME);
      // A value that is already gone counts as done, so turning autostart off twice succeeds.
      return status == ERROR_FILE_NOT_FOUND ? std::error_code() : system_error(status);
    }
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
      if (length == 0) return system_error(static_cast<LSTATUS>(GetLastError()));
      // A buffer that is too small is filled and its full size returned, so only a smaller length
      // proves the path complete. The size goes from 260 to 520 to 1040 characters until the path
      // fits.
      if (length < program.size()) {
        program.resize(length);
        break;
      }
      program.resize(program.size() * 2);  // truncated: a longer path
    }
    // Quoted, so that a path with spaces stays one program name.
    const std::wstring command = L"\"" + program + L"\"";
    // The size is in bytes and includes the terminating null: a 20-character path makes a
    // 22-character command and 46 bytes.
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME, REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    return status == ERROR_SUCCESS ? std::error_code() : system_error(status);
  }
};

}  // namespace

std::unique_ptr<Autostart> make_autostart() { return std::make_unique<RegistryAutostart>(); }

}  // namespace vexling::platform
