#pragma once
// One running copy of the program per user session.

#include <string>

namespace vexling::platform {

inline constexpr const char* SINGLE_INSTANCE_NAME = "Vexling_SingleInstance_Mutex";

// True when no other process holds the lock of this name. The lock is then held until the
// process ends, however it ends (the system releases it; nothing here ever unlocks it).
// When the lock cannot be set up at all the answer is true: a start is never refused on a
// guess.
bool acquire_single_instance(const std::string& name = SINGLE_INSTANCE_NAME);

}  // namespace vexling::platform
