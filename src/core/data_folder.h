#pragma once
// What an earlier run, an older version or a wider umask left readable by others in the data
// folder is made owner-only at start.

#include <filesystem>

namespace vexling {

// Narrows the folder, every file directly in it, the default save folder and the files in
// that. Symbolic links are never followed; what cannot be narrowed is said on stderr.
void keep_data_folder_private(const std::filesystem::path& folder);

}  // namespace vexling
