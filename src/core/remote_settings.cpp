/*
 * Loads name and value pairs from the settings file and answers lookups from the environment
 * first, then from those pairs. load reads the file once into _file_values, whereas get asks the
 * environment anew at every call. Number settings are checked in get, not while loading, so one
 * rule covers both sources. Faults go to standard error through report_once and do not reach the
 * caller as exceptions from load().
 */
#include "core/remote_settings.h"

#include <cctype>
#include <charconv>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>

#include "core/data_folder.h"
#include "core/os/environment.h"
#include "core/os/private_files.h"
#include "util/paths.h"
#include "util/utf8.h"

namespace vexling {

namespace {

namespace fs = std::filesystem;

struct NumberRange {
  std::string_view name;
  unsigned long min;
  unsigned long max;
};

// Both ends of a range are allowed. A name that is not listed here passes through get unchecked.
constexpr NumberRange NUMBER_SETTINGS[] = {
    {"mysql.port", 1, 65535},
    {"mysql.connect_timeout", 1, RemoteSettings::MAX_TIMEOUT_SECONDS},
    {"mysql.read_timeout", 1, RemoteSettings::MAX_TIMEOUT_SECONDS},
    {"mysql.write_timeout", 1, RemoteSettings::MAX_TIMEOUT_SECONDS},
    {"network.probe_port", 1, 65535},
};

// Settings are read by several components at start; each fault (told apart by key) is said
// once.
void report_once(const std::string& key, const std::string& line) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard lock(mutex);
  // insert tells whether the key is new. The lock is held during the output too, so that lines
  // from several threads do not mix.
  if (said.insert(key).second) std::cerr << "vexling: " << line << '\n';
}

void report_once(const std::string& line) { report_once(line, line); }

bool is_number_in(std::string_view text, const NumberRange& range) {
  // Refuses signs, spaces and fractions before the conversion; leading zeros pass, so "0080"
  // counts as 80.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow unsigned long, which from_chars reports through ec.
  return ec == std::errc{} && end == text.data() + text.size() && value >= range.min &&
         value <= range.max;
}

}  // namespace

RemoteSettings RemoteSettings::load() {
  try {
    return load(data_dir() / path_from_utf8(FILE_NAME));
  } catch (const std::exception& e) {
    report_once(std::string("remote settings file not read: ") + e.what());
    return {};
  }
}

RemoteSettings RemoteSettings::load(const fs::path& file) {
  RemoteSettings settings;
  // Opened without following a link, so a planted link cannot redirect the read, nor the
  // narrowing of the modes to someone else's file.
  const os::PrivateRead read = os::read_private_file(file, MAX_FILE_BYTES);
  // A missing file is normal and passes silently; a refused one is reported below.
  if (read.status == os::PrivateRead::Status::missing) return settings;
  if (read.status == os::PrivateRead::Status::refused) {
    report_once("remote settings file " + path_to_utf8(file) + " not read (" + read.reason +
                ", at most " + std::to_string(MAX_FILE_BYTES / 1024) +
                " KiB of a regular file); the built-in settings stay");
    return settings;
  }
  std::string_view content = read.content;
  // Left in place, the mark would become part of the first line and could spoil its setting's name
  // or hide a '#'.
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  std::istringstream in{std::string(content)};
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = utf8::trim(line);
    if (text.empty() || text.front() == '#' || text.front() == ';') continue;
    const auto eq = text.find('=');
    if (eq == std::string::npos) continue;
    std::string name = utf8::trim(std::string_view(text).substr(0, eq));
    if (name.empty()) continue;
    // A name given twice keeps its last value. An empty value is stored as an empty string, unlike
    // an empty environment variable, which counts as unset.
    settings._file_values[std::move(name)] = utf8::trim(std::string_view(text).substr(eq + 1));
  }
  return settings;
}

std::optional<std::string> RemoteSettings::get(std::string_view name) const {
  std::optional<std::string> value;
  if (auto env = os::environment_utf8(env_name(name))) {
    value = std::move(env);
  } else if (auto it = _file_values.find(name); it != _file_values.end()) {
    value = it->second;
  }
  if (!value) return value;
  for (const NumberRange& range : NUMBER_SETTINGS) {
    // A value out of range ends the lookup: a bad environment value does not fall back to the one
    // in the file.
    if (range.name != name || is_number_in(*value, range)) continue;
    // The NUL keeps name and value apart in the key, so another wrong value for the same name is
    // reported again. The value itself is not printed.
    report_once(std::string(name) + '\0' + *value,
                std::string(name) + " must be a whole number from " + std::to_string(range.min) +
                    " to " + std::to_string(range.max) + "; the built-in value stays");
    return std::nullopt;
  }
  return value;
}

std::string RemoteSettings::env_name(std::string_view name) {
  std::string out = "VEXLING_";
  for (const char c : name) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    out += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace vexling
