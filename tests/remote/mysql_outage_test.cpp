// A server that dies or stops answering mid-run: every call gives its neutral result within
// the time-outs, and the mirror works again once the server is back.

#include <gtest/gtest.h>

#include "core/mysql_client.h"
#include "remote/neutral_calls.h"
#include "remote/server_fixture.h"

namespace vexling {
namespace {

const std::string USER_ID = "9e8d7c6b-5a49-4837-a625-14030201f0e0";

bool write_user(MySQLClient& client, const std::string& nickname) {
  return client.upsert_user(USER_ID,
                            {{"register_time", "2024-05-01T08:00:00"}, {"nickname", nickname}});
}

TEST(MySQLOutage, KilledServerGivesNeutralResultsUntilItIsBack) {
  testing::PrivateServer server;
  const MySQLSettings settings =
      testing::with_short_timeouts(testing::settings_for(server.info(), server.info().database));
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  ASSERT_TRUE(write_user(client, "before"));  // leaves a pooled connection

  server.kill();
  testing::expect_all_calls_neutral(client);
  MySQLClient newcomer(settings);
  EXPECT_FALSE(newcomer.is_available());

  server.restart();
  // The same client: its dead pooled connections are replaced by fresh ones.
  EXPECT_TRUE(write_user(client, "after"));
  EXPECT_EQ(client.get_user(USER_ID).text("nickname"), "after");
  newcomer.update_config({});
  EXPECT_TRUE(newcomer.is_available());
}

TEST(MySQLOutage, SilentServerGivesNeutralResultsWithinTheTimeouts) {
  testing::PrivateServer server;
  const MySQLSettings settings =
      testing::with_short_timeouts(testing::settings_for(server.info(), server.info().database));
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  ASSERT_TRUE(write_user(client, "before"));

  server.pause();
  // A pooled connection's ping waits out the read time-out before a new one is tried.
  EXPECT_FALSE(testing::within_call_bound([&] { return write_user(client, "during"); }));
  EXPECT_TRUE(testing::within_call_bound(
      [&] { return client.get_complaints(USER_ID, "2024-05-01").empty(); }));
  MySQLClient newcomer(settings);
  EXPECT_FALSE(testing::within_call_bound([&] { return newcomer.is_available(); }));

  server.resume();
  EXPECT_TRUE(write_user(client, "after"));
  EXPECT_EQ(testing::sql_rows(server.info(), "SELECT nickname FROM vexling.user"),
            std::vector<std::string>{"after"});
  newcomer.update_config({});
  EXPECT_TRUE(newcomer.is_available());
}

}  // namespace
}  // namespace vexling
