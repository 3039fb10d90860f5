/*
 * Turns this program into a small helper when its first argument names a mode: it takes a lock and
 * holds it, or registers itself for log-in. The result goes to standard output, where the parent
 * test reads it.
 */
#include "helper_modes.h"

#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/autostart.h"
#include "platform/single_instance.h"

namespace vexling::testing {
namespace {

// The arguments as the UTF-16 command line holds them: main's argv is in the ANSI code page,
// which cannot hold a Chinese folder name.
std::vector<std::wstring> arguments() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> out(args, args + count);
  LocalFree(args);
  return out;
}

int hold(bool acquired) {
  if (!acquired) {
    std::cout << "refused" << std::endl;
    return 0;
  }
  // endl flushes, which matters on a pipe: the process sleeps next, and the test would wait for a
  // line still in the buffer.
  std::cout << "held" << std::endl;
  Sleep(INFINITE);
  return 0;
}

}  // namespace

std::optional<int> run_helper_mode() {
  const std::vector<std::wstring> args = arguments();
  if (args.size() < 2) return std::nullopt;
  const std::wstring& mode = args[1];
  if (mode == wide(HOLD_SINGLE_INSTANCE) && args.size() == 3) {
    // Narrowed character by character, so the lock name must be ASCII.
    return hold(platform::acquire_single_instance(std::string(args[2].begin(), args[2].end())));
  }
  if (mode == wide(HOLD_DATA_FOLDER_LOCK) && args.size() == 3) {
    try {
      return hold(platform::acquire_data_folder_lock(std::filesystem::path(args[2])));
    } catch (const std::runtime_error& error) {
      std::cout << "error: " << error.what() << std::endl;
      return 2;
    }
  }
  if (mode == wide(ENABLE_AUTOSTART)) {
    // A failure shows in the printed value; the exit status is 0 either way.
    std::cout << platform::make_autostart()->set_enabled(true).value() << std::endl;
    return 0;
  }
  return std::nullopt;
}

}  // namespace vexling::testing
