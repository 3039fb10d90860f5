#pragma once
// One running copy of the program per user session.

#include <filesystem>
#include <string>

namespace vexling::platform {

inline constexpr const char* SINGLE_INSTANCE_NAME = "Vexling_SingleInstance_Mutex";

// True when no other process holds the lock of this name. The lock is then held until the
// process ends, however it ends (the system releases it; nothing here ever unlocks it).
// When the lock cannot be set up at all, or cannot be used safely (a link or someone else's
// file planted in its place), that is said on stderr and the answer is true: a start is
// never refused on a guess, and the data folder's lock still guards the data.
bool acquire_single_instance(const std::string& name = SINGLE_INSTANCE_NAME);

inline constexpr const char* DATA_FOLDER_LOCK = "vexling.lock";

// True when no other process holds the lock file DATA_FOLDER_LOCK inside the data folder,
// which belongs to the user, so nobody else can plant it. Held like the one above. Throws
// std::runtime_error naming the file when it cannot be opened or locked.
bool acquire_data_folder_lock(const std::filesystem::path& folder);

}  // namespace vexling::platform
