#pragma once
// The operating system's per-user secret protection behind the core TokenProtector interface:
// the Secret Service (a keyring entry, the file holds a reference) on Linux, DPAPI on Windows.

#include <memory>

#include "core/token_protector.h"

namespace vexling::platform {

std::unique_ptr<TokenProtector> make_secret_store();

}  // namespace vexling::platform
