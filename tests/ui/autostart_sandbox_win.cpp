/*
 * Points HKEY_CURRENT_USER at one of two private keys, so registry access through that root stays
 * inside the sandbox. The constructor creates both keys under one path and switches to the first;
 * block_writes() switches to the second. entry() reads through whichever key is current, and the
 * destructor restores the real root before it deletes anything.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <QDir>
#include <QSettings>
#include <random>
#include <stdexcept>
#include <string>

#include "autostart_sandbox.h"

namespace vexling::testing {
namespace {

constexpr const wchar_t* SANDBOXES = L"Software\\Vexling tests";

// Creates missing parent keys too, and opens the key if it exists already. The caller owns the
// handle and must close it.
HKEY create_key(const std::wstring& path, DWORD options) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create a private registry key");
  }
  return key;
}

void override_current_user(HKEY key) {
  if (RegOverridePredefKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot redirect HKEY_CURRENT_USER");
  }
}

}  // namespace

// HKEY_CURRENT_USER is redirected, for this process, to a fresh key; writes are blocked by
// switching to a volatile key, under which the (non-volatile) Run key cannot be created.
struct AutostartSandbox::State {
  std::wstring path;
  HKEY user = nullptr;
  HKEY blocked = nullptr;
};

AutostartSandbox::AutostartSandbox() : _state(std::make_unique<State>()) {
  // Process id and random number keep the keys of test processes running at the same time apart.
  _state->path = std::wstring(SANDBOXES) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(std::random_device()());
  // Both keys must be created before the override, because create_key() resolves its path under
  // HKEY_CURRENT_USER.
  _state->user = create_key(_state->path + L"\\user", REG_OPTION_NON_VOLATILE);
  _state->blocked = create_key(_state->path + L"\\blocked", REG_OPTION_VOLATILE);
  override_current_user(_state->user);
}

AutostartSandbox::~AutostartSandbox() {
  // A null key ends the redirection. The deletes below need that, as their paths are relative to
  // the real root.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(_state->user);
  RegCloseKey(_state->blocked);
  RegDeleteTreeW(HKEY_CURRENT_USER, _state->path.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, SANDBOXES);  // only when no other sandbox is left in it
}

std::optional<std::string> AutostartSandbox::entry() const {
  const QSettings run(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
      QSettings::NativeFormat);
  const QVariant value = run.value(QStringLiteral("Vexling"));
  // A value that exists but is empty is still valid and comes back as an empty string.
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

::testing::AssertionResult AutostartSandbox::starts(const QString& program) const {
  const std::optional<std::string> command = entry();
  if (!command) return ::testing::AssertionFailure() << "no Run value";
  // Quoted: a path with spaces stays one program name.
  const std::string wanted = "\"" + QDir::toNativeSeparators(program).toStdString() + "\"";
  // The whole value must match: C:/My Apps/v.exe has to be stored as "C:\My Apps\v.exe", with the
  // quotes and no arguments.
  if (*command != wanted) {
    return ::testing::AssertionFailure() << "Run value " << *command << ", not " << wanted;
  }
  return ::testing::AssertionSuccess();
}

void AutostartSandbox::block_writes() { override_current_user(_state->blocked); }

}  // namespace vexling::testing
