/*
 * Creates a randomly named folder under the system's temporary directory and removes it on
 * destruction; a second guard sets an environment variable and later restores it. TempDataDir
 * combines them, with the folder made before the variable points at it.
 */
#include "support/temp_dir.h"

#include <random>
#include <stdexcept>
#include <system_error>

#include "core/os/environment.h"
#include "support/environment.h"

namespace vexling::testing {

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("vexling-test-" + std::to_string(rd()));
    std::error_code ec;
    // False means the name is taken or creation failed; either way another random name is tried.
    if (std::filesystem::create_directory(candidate, ec)) {
      _path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; give write access back before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(_path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(_path, ec);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : _name(std::move(name)) {
  // Read before the change; an empty optional records that the variable was unset.
  _old = os::environment_utf8(_name);
  set_environment(_name, value);
}

ScopedEnv::~ScopedEnv() {
  if (_old) {
    set_environment(_name, *_old);
  } else {
    unset_environment(_name);
  }
}

}  // namespace vexling::testing
