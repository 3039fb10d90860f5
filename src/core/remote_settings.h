#pragma once
// Deployment settings of the optional remote services, by name ("mysql.password",
// "cloud.app_key", ...). Secrets are never built in: a name is looked up in the environment
// first (VEXLING_ + the name in upper case with '.' as '_', e.g. VEXLING_MYSQL_PASSWORD; an
// empty variable counts as unset), then in the settings file of the data folder.
//
// The file holds "name = value" lines; blank lines and lines starting with '#' or ';' are
// skipped, the value is the rest of the line after the first '=' with surrounding white
// space removed; a leading UTF-8 byte-order mark is dropped. It may hold secrets, so it is
// kept readable by its owner only. It is read only when it is a regular file of this user
// (never through a symbolic link) of at most MAX_FILE_BYTES; otherwise, and for a number
// setting whose value is not all digits within its range, one line on standard error says
// so and the built-in values stay.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexling {

class RemoteSettings {
 public:
  static constexpr std::string_view FILE_NAME = "remote.conf";
  static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;
  // The largest value of a time-out setting ("mysql.connect_timeout", "mysql.read_timeout",
  // "mysql.write_timeout"), in seconds; the smallest is 1.
  static constexpr unsigned MAX_TIMEOUT_SECONDS = 3600;

  // Environment only.
  RemoteSettings() = default;

  // The file FILE_NAME in the data folder; a missing, unusable or unreadable file (or data
  // folder) leaves the environment alone.
  static RemoteSettings load();
  static RemoteSettings load(const std::filesystem::path& file);

  // None as well for a number setting whose value is not a number in its range.
  std::optional<std::string> get(std::string_view name) const;

  // "mysql.password" -> "VEXLING_MYSQL_PASSWORD"
  static std::string env_name(std::string_view name);

 private:
  std::map<std::string, std::string, std::less<>> _file_values;
};

}  // namespace vexling
