/*
 * Writes and renames files with plain system calls. In a write the first error is kept: it stops
 * the steps that follow, except the close, and is what the caller gets. A caller that wants the
 * old file intact until the new one is complete writes under another name first, then renames it
 * over the old one.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/os/sys_files.h"

namespace vexling::os {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::error_code write_file_synced(const std::filesystem::path& file, const ContentProducer& content,
                                  std::optional<std::filesystem::perms> perms) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        perms ? 0600 : 0666);
  if (fd < 0) return last_error();
  std::error_code error;
  // Set after the open, which the umask narrows: exactly these, whatever the umask.
  if (perms && ::fchmod(fd, static_cast<mode_t>(*perms & std::filesystem::perms::all)) != 0) {
    error = last_error();
  }
  const bool produced = !error && content([&](std::string_view piece) {
    // write may take less than it was given: if it takes 4 of 10 bytes, the next round starts at
    // offset 4 with 6 left.
    for (std::size_t done = 0; done < piece.size();) {
      const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? last_error() : std::make_error_code(std::errc::io_error);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  });
  // An error already set by a failed write wins; cancelled means that the producer itself gave up.
  if (!error && !produced) error = std::make_error_code(std::errc::operation_canceled);
  if (!error && ::fsync(fd) != 0) error = last_error();
  if (::close(fd) != 0 && !error) error = last_error();
  return error;
}

std::error_code replace_file_durably(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  std::filesystem::path folder = to.parent_path();
  // A bare file name has an empty parent path, which open cannot use.
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return {};
}

}  // namespace vexling::os
