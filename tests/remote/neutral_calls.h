#pragma once
// Every mirror operation against a server that cannot answer: each must give its neutral
// result, and none may wait longer than the client's time-outs allow.

#include <chrono>
#include <functional>

#include "core/mysql_client.h"

namespace vexling::testing {

// The time-outs of an outage test's clients, far below the built-in ones (2 s and 5 s), so
// that a client that kept those fails the bounds below.
inline constexpr int SHORT_TIMEOUT_S = 1;
MySQLSettings with_short_timeouts(MySQLSettings settings);

// The longest call against a silent server, a ping that waits out the read time-out and
// two connects (3 s with the short time-outs, 9 s with the built-in ones), with slack.
inline constexpr std::chrono::seconds CALL_BOUND{5 * SHORT_TIMEOUT_S};

// Runs call, records a gtest failure when it took CALL_BOUND or longer, and returns its result.
bool within_call_bound(const std::function<bool()>& call);

// Runs each operation but is_available (cached) once and records a gtest failure for each
// non-neutral result or slow call.
void expect_all_calls_neutral(MySQLClient& client);

}  // namespace vexling::testing
