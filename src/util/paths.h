#pragma once
// UTF-8 <-> filesystem paths and the data-folder rule.

#include <filesystem>
#include <string>
#include <string_view>

namespace vexling {

std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

// The folder for the database, the journal and the default save folder:
// $VEXLING_DATA_DIR when set; else the per-user folder "vexling" in a packaged build;
// else a folder inside the build tree. Created owner-only (with its parents); throws
// std::runtime_error naming the folder when it cannot be created.
std::filesystem::path data_dir();

// Creates folder (and parents); throws std::runtime_error naming it on failure.
void ensure_dir(const std::filesystem::path& folder);
// As ensure_dir, but the folder itself is owner-only, also when it existed already.
void ensure_private_dir(const std::filesystem::path& folder);

}  // namespace vexling
