// A mirror that cannot reach any server stays unavailable, and no call hangs.

#include <gtest/gtest.h>

#include "core/mysql_client.h"
#include "remote/neutral_calls.h"
#include "remote/server_fixture.h"

namespace vexling {
namespace {

MySQLSettings unreachable(int port) {
  return {{"host", "127.0.0.1"},
          {"port", std::to_string(port)},
          {"user", "vexling"},
          {"password", "unused"},
          {"database", "vexling"}};
}

TEST(MySQLNoServer, EveryCallIsNeutralWhateverTheSettingsLack) {
  const int port = testing::free_port();
  MySQLSettings missing_user = unreachable(port);
  missing_user.erase("user");
  MySQLSettings bad_port = unreachable(port);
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

}  // namespace
}  // namespace vexling
