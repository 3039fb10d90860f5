#pragma once
// The data folder: where it is, and making it (and what an earlier run, an older version or a
// wider umask left readable by others in it) owner-only.

#include <filesystem>

namespace vexling {

// The folder for the database, the journal and the default save folder:
// $VEXLING_DATA_DIR when set; else the per-user folder "vexling" in a packaged build;
// else a folder inside the build tree. Created owner-only (with its parents); throws
// std::runtime_error naming the folder when it cannot be created.
std::filesystem::path data_dir();

// Creates folder (and parents); throws std::runtime_error naming it on failure.
void ensure_dir(const std::filesystem::path& folder);
// As ensure_dir, but the folder itself is owner-only, also when it existed already.
void ensure_private_dir(const std::filesystem::path& folder);

// Narrows the folder, every file directly in it, the default save folder and the files in
// that. Symbolic links are never followed; what cannot be narrowed is said on stderr.
void keep_data_folder_private(const std::filesystem::path& folder);

}  // namespace vexling
