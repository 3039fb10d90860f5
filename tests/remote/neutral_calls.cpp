/*
 * Runs the client's operations against a server that cannot answer, and checks both their results
 * and their duration. Each operation is wrapped in a function that returns true for the neutral
 * result, and each goes through the same timed call. The bound only fits clients whose time-outs
 * were shortened first or whose connection is refused at once.
 */
#include "remote/neutral_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vexling::testing {

MySQLSettings with_short_timeouts(MySQLSettings settings) {
  for (const char* key : {"connect_timeout", "read_timeout", "write_timeout"}) {
    settings[key] = std::to_string(SHORT_TIMEOUT_S);
  }
  return settings;
}

// The time is checked after the call has returned, so a slow call is reported but a hanging one is
// not broken off.
bool within_call_bound(const std::function<bool()>& call) {
  const auto start = std::chrono::steady_clock::now();
  const bool result = call();
  EXPECT_LT(std::chrono::steady_clock::now() - start, CALL_BOUND);
  return result;
}

// "SELECT 1" and "DO 1" are valid and need no table, so a missing schema cannot be the reason for
// their neutral results.
void expect_all_calls_neutral(MySQLClient& client) {
  const std::string id = "00000000-0000-4000-8000-000000000001";
  const std::vector<std::pair<const char*, std::function<bool()>>> calls{
      {"upsert_user",
       [&] {
         return !client.upsert_user(id, {{"nickname", "x"}});
       }},
      {"get_user", [&] { return client.get_user(id).empty(); }},
      {"insert_complaint",
       [&] {
         return !client.insert_complaint(id, "k", "2024-05-01", "2024-05-01T09:00:00", "烦", 10.0,
                                         10, "烦");
       }},
      {"upsert_daily_mood",
       [&] { return !client.upsert_daily_mood(id, "2024-05-01", "平静", 1.0, 2.0, 1); }},
      {"delete_complaints", [&] { return !client.delete_complaints(id, "2024-05-01"); }},
      {"get_complaints", [&] { return client.get_complaints(id, "2024-05-01").empty(); }},
      {"get_daily_mood_history", [&] { return client.get_daily_mood_history(id).empty(); }},
      {"execute_query", [&] { return client.execute_query("SELECT 1").empty(); }},
      {"execute_update", [&] { return !client.execute_update("DO 1"); }},
      {"execute_insert", [&] { return !client.execute_insert("DO 1").has_value(); }},
  };
  for (const auto& [name, neutral] : calls) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(within_call_bound(neutral));
  }
}

}  // namespace vexling::testing
