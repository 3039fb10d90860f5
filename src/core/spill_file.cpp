/*
 * Keeps a byte string in a file of its own that goes away with the SpillFile object: write creates
 * the file and returns its owner, read gives the bytes back after checking their number, and the
 * destructor deletes the file. A write that fails returns null, so the caller must still hold the
 * content.
 */
#include "core/spill_file.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

#include "core/os/private_files.h"
#include "core/os/sys_files.h"

namespace vexling {

namespace {

// A name of its own per file: a random process tag and a running number.
std::string next_name() {
  static const std::uint64_t tag =
      (std::uint64_t{std::random_device{}()} << 32) ^ std::uint64_t{std::random_device{}()};
  // Atomic, so threads writing at the same moment still get different numbers.
  static std::atomic<std::uint64_t> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%llu.json", static_cast<unsigned long long>(tag),
                static_cast<unsigned long long>(++counter));
  return name;
}

}  // namespace

std::unique_ptr<SpillFile> SpillFile::write(const std::filesystem::path& folder,
                                            std::string_view content) {
  if (os::create_private_dir(folder)) return nullptr;
  auto file = folder / next_name();
  if (os::write_file_synced(
          file, [content](const os::WritePiece& put) { return put(content); },
          os::OWNER_READ_WRITE)) {
    // A failed write can leave part of a file; an error while removing it is ignored, as null
    // already reports the failure.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return nullptr;
  }
  return std::unique_ptr<SpillFile>(new SpillFile(std::move(file), content.size()));
}

void SpillFile::remove_leftovers(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::is_symlink(folder, ec)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) {
      std::filesystem::remove(entry.path(), ec);
    }
  }
}

SpillFile::~SpillFile() {
  std::error_code ec;
  std::filesystem::remove(_path, ec);
}

std::string SpillFile::read() const {
  os::PrivateRead got = os::read_private_file(_path, _size);
  // A file of another length than was written counts as unreadable, never as a shorter record.
  if (got.status != os::PrivateRead::Status::read || got.content.size() != _size) {
    throw std::runtime_error("a queued record's file could not be read back");
  }
  return std::move(got.content);
}

}  // namespace vexling
