#pragma once
// A long payload kept in a private file while it waits, instead of in memory.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vexling {

class SpillFile {
 public:
  // Writes content to a new owner-only file in folder (created owner-only when missing);
  // none when either could not be made.
  static std::unique_ptr<SpillFile> write(const std::filesystem::path& folder,
                                          std::string_view content);
  // Removes the files left in folder by an earlier run; a folder reached through a link is
  // left alone, and so is anything in it that is not a plain file.
  static void remove_leftovers(const std::filesystem::path& folder);

  // Removes the file: what it holds is never needed again.
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // The content as written; throws std::runtime_error when the file can no longer be read.
  std::string read() const;

 private:
  SpillFile(std::filesystem::path path, std::size_t size) : _path(std::move(path)), _size(size) {}

  std::filesystem::path _path;
  std::size_t _size;
};

}  // namespace vexling
