#pragma once
// A fresh temporary folder per test, removed afterwards, and a guard that points
// VEXLING_DATA_DIR at it for the test's lifetime.

#include <filesystem>
#include <optional>
#include <string>

#include "util/paths.h"

namespace vexling::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// Sets an environment variable for the guard's lifetime, restoring the old value after.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string _name;
  std::optional<std::string> _old;
};

// A temporary data folder that VEXLING_DATA_DIR points at.
class TempDataDir {
 public:
  TempDataDir() : _env("VEXLING_DATA_DIR", path_to_utf8(_dir.path())) {}
  const std::filesystem::path& path() const { return _dir.path(); }

 private:
  TempDir _dir;
  ScopedEnv _env;
};

}  // namespace vexling::testing
