#pragma once
// Modes in which this test program plays a second process for a test; the first argument
// names the mode.

#include <optional>

namespace vexling::testing {

// <name>: takes the single-instance lock of that name, prints "held" and waits to be
// killed; or prints "refused" and ends with status 0, as the program does.
inline constexpr const char* HOLD_SINGLE_INSTANCE = "--hold-single-instance";
// <folder>: the same with the data folder's lock file in folder; prints "error: <reason>"
// and ends with status 2 when the lock cannot be used.
inline constexpr const char* HOLD_DATA_FOLDER_LOCK = "--hold-data-folder-lock";
// Makes the session start this program; prints the error code's value (0 when done).
inline constexpr const char* ENABLE_AUTOSTART = "--enable-autostart";

// The exit status of the mode this process's command line names; nothing when it names none.
std::optional<int> run_helper_mode();

}  // namespace vexling::testing
