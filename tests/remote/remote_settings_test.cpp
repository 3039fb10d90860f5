// Named remote settings: the environment wins over the settings file, which stays private.

#include "core/remote_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/mysql_client.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

fs::path write_file(const fs::path& file, const std::string& text, fs::perms perms) {
  std::ofstream(file, std::ios::binary) << text;
  fs::permissions(file, perms);
  return file;
}

TEST(RemoteSettings, ReadsNameValueLines) {
  testing::TempDir dir;
  const auto file = write_file(dir.path() / "remote.conf",
                               "# deployment\r\n"
                               "  mysql.host =  db.local \r\n"
                               "; old = 1\n"
                               "mysql.password = a=b#c 密码\n"
                               "no separator line\n"
                               " = nameless\n"
                               "cloud.app_id=first\n"
                               "cloud.app_id=second\n"
                               "mysql.user =\n",
                               fs::perms::owner_read | fs::perms::owner_write);
  const RemoteSettings settings = RemoteSettings::load(file);
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
      {"mysql.host", "db.local"},   {"mysql.password", "a=b#c 密码"},
      {"cloud.app_id", "second"},   {"mysql.user", ""},
      {"old", std::nullopt},        {"no separator line", std::nullopt},
      {"mysql.port", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(settings.get(name), expected) << name;
}

TEST(RemoteSettings, EnvironmentWinsAndEmptyVariablesCountAsUnset) {
  testing::TempDataDir data;
  write_file(data.path() / RemoteSettings::FILE_NAME,
             "cloud.app_key = from-file\n"
             "cloud.server = file-server\n",
             fs::perms::owner_read | fs::perms::owner_write);
  testing::ScopedEnv key("VEXLING_CLOUD_APP_KEY", "from-env");
  testing::ScopedEnv server("VEXLING_CLOUD_SERVER", "");
  const RemoteSettings settings = RemoteSettings::load();
  EXPECT_EQ(settings.get("cloud.app_key"), "from-env");
  EXPECT_EQ(settings.get("cloud.server"), "file-server");
  EXPECT_EQ(RemoteSettings().get("cloud.app_key"), "from-env");
  EXPECT_EQ(RemoteSettings::env_name("cloud.app_key"), "VEXLING_CLOUD_APP_KEY");
}

TEST(RemoteSettings, FileReadableByOthersIsMadeOwnerOnly) {
  testing::TempDir dir;
  const auto file = write_file(dir.path() / "remote.conf", "mysql.password = s3cret\n",
                               fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(RemoteSettings::load(file).get("mysql.password"), "s3cret");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(RemoteSettings, MissingFileLeavesTheEnvironment) {
  testing::TempDir dir;
  testing::ScopedEnv user("VEXLING_MYSQL_USER", "env-user");
  const RemoteSettings settings = RemoteSettings::load(dir.path() / "absent.conf");
  EXPECT_EQ(settings.get("mysql.user"), "env-user");
  EXPECT_EQ(settings.get("mysql.host"), std::nullopt);
}

TEST(MySQLSettings, BuiltInValuesWithDeploymentOverrides) {
  testing::TempDataDir data;
  EXPECT_EQ(default_mysql_settings(), MYSQL_CONFIG);
  EXPECT_EQ(MYSQL_CONFIG.at("password"), "");
  EXPECT_EQ(MYSQL_CONFIG.at("port"), "3306");
  EXPECT_EQ(MYSQL_CONFIG.at("charset"), "utf8mb4");

  write_file(data.path() / RemoteSettings::FILE_NAME,
             "mysql.password = pw\nmysql.port = 3307\nmysql.unknown = x\n",
             fs::perms::owner_read | fs::perms::owner_write);
  testing::ScopedEnv host("VEXLING_MYSQL_HOST", "127.0.0.2");
  MySQLSettings expected = MYSQL_CONFIG;
  expected["password"] = "pw";
  expected["port"] = "3307";
  expected["host"] = "127.0.0.2";
  EXPECT_EQ(default_mysql_settings(), expected);
}

}  // namespace
}  // namespace vexling
