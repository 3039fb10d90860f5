#include "core/remote_settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <system_error>

#include "util/paths.h"
#include "util/utf8.h"

namespace vexling {

namespace {

namespace fs = std::filesystem;

// The file may hold passwords: whatever created it, it stays private to its owner.
void keep_owner_only(const fs::path& file) {
  std::error_code ec;
  const fs::perms current = fs::status(file, ec).permissions();
  if (ec) return;
  const fs::perms shared = fs::perms::group_all | fs::perms::others_all;
  if ((current & shared) == fs::perms::none) return;
  fs::permissions(file, shared, fs::perm_options::remove, ec);
  if (ec) {
    std::cerr << "vexling: cannot restrict access to " << path_to_utf8(file) << ": " << ec.message()
              << '\n';
  }
}

}  // namespace

RemoteSettings RemoteSettings::load() {
  try {
    return load(data_dir() / path_from_utf8(FILE_NAME));
  } catch (const std::exception& e) {
    std::cerr << "vexling: remote settings file not read: " << e.what() << '\n';
    return {};
  }
}

RemoteSettings RemoteSettings::load(const fs::path& file) {
  RemoteSettings settings;
  std::ifstream in(file, std::ios::binary);
  if (!in) return settings;
  keep_owner_only(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = utf8::trim(line);
    if (text.empty() || text.front() == '#' || text.front() == ';') continue;
    const auto eq = text.find('=');
    if (eq == std::string::npos) continue;
    std::string name = utf8::trim(std::string_view(text).substr(0, eq));
    if (name.empty()) continue;
    settings._file_values[std::move(name)] = utf8::trim(std::string_view(text).substr(eq + 1));
  }
  return settings;
}

std::optional<std::string> RemoteSettings::get(std::string_view name) const {
  if (const char* env = std::getenv(env_name(name).c_str()); env && *env) return env;
  if (auto it = _file_values.find(name); it != _file_values.end()) return it->second;
  return std::nullopt;
}

std::string RemoteSettings::env_name(std::string_view name) {
  std::string out = "VEXLING_";
  for (const char c : name) {
    out += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace vexling
