// A mirror that cannot reach any server stays unavailable, and no call hangs.

#include <gtest/gtest.h>

#include <fstream>

#include "build_config.h"
#include "core/mysql_client.h"
#include "remote/neutral_calls.h"
#include "remote/server_fixture.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

// Settings that are complete and well formed, so that each case can spoil exactly one thing. On
// the loopback address a port without a listener refuses at once, without waiting for a time-out.
MySQLSettings unreachable(int port) {
  return {{"host", "127.0.0.1"},
          {"port", std::to_string(port)},
          {"user", "vexling"},
          {"password", "unused"},
          {"database", "vexling"}};
}

// A refused connection, a missing setting and a malformed one must all look the same to the
// caller.
TEST(MySQLNoServer, EveryCallIsNeutralWhateverTheSettingsLack) {
  const int port = testing::free_port();
  MySQLSettings missing_user = unreachable(port);
  missing_user.erase("user");
  MySQLSettings bad_port = unreachable(port);
  // Holds the letter o; a parser that stops at the first non-digit would take it for port 33.
  bad_port["port"] = "33o6";
  const std::vector<std::pair<const char*, MySQLSettings>> cases{
      {"refused port", unreachable(port)},
      {"missing user", missing_user},
      {"bad port", bad_port},
  };
  for (const auto& [name, settings] : cases) {
    SCOPED_TRACE(name);
    MySQLClient client(settings);
    EXPECT_FALSE(client.is_available());
    testing::expect_all_calls_neutral(client);
    EXPECT_FALSE(client.initialize());
  }
}

// Without any mysql setting no mirror is attached, so nothing is ever kept for one.
TEST(MySQLNoServer, AMirrorIsConfiguredOnlyWhenAMysqlSettingIsGiven) {
  testing::TempDataDir data;
  EXPECT_FALSE(mysql_configured());
  std::ofstream(data.path() / "remote.conf") << "cloud.app_id = x\n";
  EXPECT_FALSE(mysql_configured());
  // Opening the file again empties it, so only the mysql line is left.
  std::ofstream(data.path() / "remote.conf") << "mysql.host = 127.0.0.1\n";
  // In a build without MySQL the answer stays false whatever is set.
  EXPECT_EQ(mysql_configured(), VEXLING_WITH_MYSQL);
  // With the file gone, the environment variable is the only source left.
  std::filesystem::remove(data.path() / "remote.conf");
  const testing::ScopedEnv port("VEXLING_MYSQL_PORT", "3307");
  EXPECT_EQ(mysql_configured(), VEXLING_WITH_MYSQL);
}

}  // namespace
}  // namespace vexling
