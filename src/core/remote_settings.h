#pragma once
// Deployment settings of the optional remote services, by name ("mysql.password",
// "cloud.app_key", ...). Secrets are never built in: a name is looked up in the environment
// first (VEXLING_ + the name in upper case with '.' as '_', e.g. VEXLING_MYSQL_PASSWORD; an
// empty variable counts as unset), then in the settings file of the data folder.
//
// The file holds "name = value" lines; blank lines and lines starting with '#' or ';' are
// skipped, the value is the rest of the line after the first '=' with surrounding white
// space removed. It may hold secrets, so it is kept readable by its owner only.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexling {

class RemoteSettings {
 public:
  static constexpr std::string_view FILE_NAME = "remote.conf";

  // Environment only.
  RemoteSettings() = default;

  // The file FILE_NAME in the data folder; a missing or unreadable file (or data folder)
  // leaves the environment alone.
  static RemoteSettings load();
  static RemoteSettings load(const std::filesystem::path& file);

  std::optional<std::string> get(std::string_view name) const;

  // "mysql.password" -> "VEXLING_MYSQL_PASSWORD"
  static std::string env_name(std::string_view name);

 private:
  std::map<std::string, std::string, std::less<>> _file_values;
};

}  // namespace vexling
