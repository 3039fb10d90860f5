#pragma once
// Every mirror operation against a server that cannot answer: each must give its neutral
// result, and none may wait longer than the client's time-outs allow.

#include <chrono>

#include "core/mysql_client.h"

namespace vexling::testing {

// Connect (2 s) after a ping or handshake that waits out a read time-out (5 s), with slack.
inline constexpr std::chrono::seconds CALL_BOUND{15};

// Runs each operation but is_available (cached) once and records a gtest failure for each
// non-neutral result or slow call.
void expect_all_calls_neutral(MySQLClient& client);

}  // namespace vexling::testing
