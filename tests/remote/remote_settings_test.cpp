// Named remote settings: the environment wins over the settings file, which stays private.

#include "core/remote_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/mysql_client.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps bytes such as "\r\n" as given. The stream is a temporary that closes at the
// end of its statement, and the modes are then set explicitly, so they do not depend on the umask.
fs::path write_file(const fs::path& file, const std::string& text, fs::perms perms) {
  std::ofstream(file, std::ios::binary) << text;
  fs::permissions(file, perms);
  return file;
}

// The first "=" splits a line, so "a=b#c 密码" stays whole, with its second "=" and its "#". Blanks
// and the carriage return around names and values go, a later line replaces an earlier one of the
// same name, and lines without a separator or a name are skipped.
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
  // An empty value is still a value: mysql.user gives "", while a name that is not in the file
  // gives nullopt.
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
      {"mysql.host", "db.local"},   {"mysql.password", "a=b#c 密码"},
      {"cloud.app_id", "second"},   {"mysql.user", ""},
      {"old", std::nullopt},        {"no separator line", std::nullopt},
      {"mysql.port", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(settings.get(name), expected) << name;
}

// The file sets both names. The key's variable replaces its value, while the empty server variable
// lets the file's value through.
TEST(RemoteSettings, EnvironmentWinsAndEmptyVariablesCountAsUnset) {
  testing::TempDataDir data;
  write_file(data.path() / RemoteSettings::FILE_NAME,
             "cloud.app_key = from-file\n"
             "cloud.server = file-server\n",
             fs::perms::owner_read | fs::perms::owner_write);
  testing::ScopedEnv key("VEXLING_CLOUD_APP_KEY", "环境-from-env");
  testing::ScopedEnv server("VEXLING_CLOUD_SERVER", "");
  const RemoteSettings settings = RemoteSettings::load();
  EXPECT_EQ(settings.get("cloud.app_key"), "环境-from-env");
  EXPECT_EQ(settings.get("cloud.server"), "file-server");
  // Settings that were never loaded from a file still look at the environment.
  EXPECT_EQ(RemoteSettings().get("cloud.app_key"), "环境-from-env");
  EXPECT_EQ(RemoteSettings::env_name("cloud.app_key"), "VEXLING_CLOUD_APP_KEY");
}

// The file starts with mode 0644. It is still read, but its modes are narrowed to 0600 on the way.
TEST(RemoteSettings, FileReadableByOthersIsMadeOwnerOnly) {
  testing::TempDir dir;
  const auto file = write_file(dir.path() / "remote.conf", "mysql.password = s3cret\n",
                               fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(RemoteSettings::load(file).get("mysql.password"), "s3cret");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Each message ends with a newline, so this counts the messages in captured stderr.
std::size_t lines_of(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each case puts something different at the settings path and loads it twice. Either the setting
// is read without a word, or it is absent and exactly one message is written.
TEST(RemoteSettings, OnlyASmallRegularFileOfTheUserIsRead) {
  const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms shared = owner | fs::perms::group_read | fs::perms::others_read;
  const std::string setting = "mysql.host = db.local\n";
  // Gives a file of exactly size bytes: the setting, a comment line of x, and 2 bytes for "#" and
  // the newline. For 65,536 bytes and the 22 of the setting that makes 65,512 times x.
  const auto padded = [&](std::size_t size) {
    return setting + "#" + std::string(size - setting.size() - 2, 'x') + "\n";
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& other)> make;
    bool read;
  };
  // The size limit is tested on both sides, at the limit and one byte above it. Opening the pipe
  // for plain blocking reading would wait forever, as nobody writes to it.
  const Case cases[] = {
      {"byte-order mark",
       [&](const fs::path& f, const fs::path&) { write_file(f, "\xEF\xBB\xBF" + setting, owner); },
       true},
      {"exactly 64 KiB",
       [&](const fs::path& f, const fs::path&) {
         write_file(f, padded(RemoteSettings::MAX_FILE_BYTES), owner);
       },
       true},
      {"one byte more",
       [&](const fs::path& f, const fs::path&) {
         write_file(f, padded(RemoteSettings::MAX_FILE_BYTES + 1), owner);
       },
       false},
      {"link to a real file",
       [&](const fs::path& f, const fs::path& other) {
         // The target is readable by others on purpose: if its modes were narrowed through the
         // link, the check at the end would see it.
         write_file(other, setting, shared);
         fs::create_symlink(other, f);
       },
       false},
      {"named pipe without a writer",
       [&](const fs::path& f, const fs::path&) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false},
      {"folder", [&](const fs::path& f, const fs::path&) { fs::create_directory(f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path file = dir.path() / "remote.conf", other = dir.path() / "elsewhere";
    c.make(file, other);
    ::testing::internal::CaptureStderr();
    const RemoteSettings first = RemoteSettings::load(file);
    // The second load must give the same result but no second message; the count below covers both
    // loads.
    const RemoteSettings second = RemoteSettings::load(file);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.get("mysql.host"),
              c.read ? std::optional<std::string>("db.local") : std::nullopt);
    EXPECT_EQ(second.get("mysql.host"), first.get("mysql.host"));
    EXPECT_EQ(lines_of(said), c.read ? 0u : 1u) << said;
    // Nothing is done through the link: its target keeps its modes.
    if (fs::exists(other)) {
      EXPECT_EQ(fs::status(other).permissions() & fs::perms::all, shared);
    }
  }
}

// The same text is used for two ports, one read by name and one through the MySQL defaults, and
// both must judge it alike. The valid range is 1 to 65535.
TEST(RemoteSettings, NumbersAreAllDigitsInRangeElseTheBuiltInValueStays) {
  // An accepted number keeps its text, so "065535" is not shortened. The string with the zero byte
  // needs its explicit length of 3, or it would end at "56" and pass. The long run of nines does
  // not fit 64 bits, and the last case uses full-width digits.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"5604", "5604"},          {" 5604 ", "5604"},
      {"065535", "065535"},      {"1", "1"},
      {"5604abc", std::nullopt}, {std::string("56\0", 3), std::nullopt},
      {"0", std::nullopt},       {"65536", std::nullopt},
      {"-1", std::nullopt},      {"+80", std::nullopt},
      {"", std::nullopt},        {"99999999999999999999999", std::nullopt},
      {"5 604", std::nullopt},   {"８０", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    testing::TempDataDir data;
    write_file(data.path() / RemoteSettings::FILE_NAME,
               "network.probe_port = " + text + "\nmysql.port = " + text + "\n",
               fs::perms::owner_read | fs::perms::owner_write);
    ::testing::internal::CaptureStderr();
    const RemoteSettings settings = RemoteSettings::load();
    const auto port = settings.get("network.probe_port");
    // Asks again on purpose, so that a repeated message would show up in the count below.
    EXPECT_EQ(settings.get("network.probe_port"), port);
    EXPECT_EQ(port, expected);
    const std::string mysql_port = default_mysql_settings().at("port");
    const std::string said = ::testing::internal::GetCapturedStderr();
    // A rejected port falls back to the built-in one instead of leaving the entry empty.
    EXPECT_EQ(mysql_port, expected ? *expected : MYSQL_CONFIG.at("port"));
    // Each bad setting is said once, however often it is asked for.
    EXPECT_EQ(lines_of(said), expected ? 0u : 2u) << said;
  }
}

// Tests both ends of the range, 1 and 3600, and the values just outside it. Fractions are refused,
// not rounded.
TEST(RemoteSettings, TimeoutsAreWholeSecondsUpToAnHourElseTheBuiltInValueStays) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"1", "1"},
      {"3600", "3600"},
      {"0", std::nullopt},
      {"3601", std::nullopt},
      {"1.5", std::nullopt},
      {"-2", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    // Each key gets its own folder and file, so one bad value means exactly one message.
    for (const std::string key : {"connect_timeout", "read_timeout", "write_timeout"}) {
      SCOPED_TRACE(key + " = " + text);
      testing::TempDataDir data;
      write_file(data.path() / RemoteSettings::FILE_NAME, "mysql." + key + " = " + text + "\n",
                 fs::perms::owner_read | fs::perms::owner_write);
      ::testing::internal::CaptureStderr();
      const std::string value = default_mysql_settings().at(key);
      const std::string said = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(value, expected ? *expected : MYSQL_CONFIG.at(key));
      EXPECT_EQ(lines_of(said), expected ? 0u : 1u) << said;
    }
  }
}

// A missing file is no error. A name without a variable gives nullopt here, as the built-in MySQL
// values are not part of RemoteSettings.
TEST(RemoteSettings, MissingFileLeavesTheEnvironment) {
  testing::TempDir dir;
  testing::ScopedEnv user("VEXLING_MYSQL_USER", "env-user");
  const RemoteSettings settings = RemoteSettings::load(dir.path() / "absent.conf");
  EXPECT_EQ(settings.get("mysql.user"), "env-user");
  EXPECT_EQ(settings.get("mysql.host"), std::nullopt);
}

TEST(MySQLSettings, BuiltInValuesWithDeploymentOverrides) {
  testing::TempDataDir data;
  // The data folder has no settings file yet, so only the built-in values are left.
  EXPECT_EQ(default_mysql_settings(), MYSQL_CONFIG);
  EXPECT_EQ(MYSQL_CONFIG.at("password"), "");
  EXPECT_EQ(MYSQL_CONFIG.at("port"), "3306");
  EXPECT_EQ(MYSQL_CONFIG.at("charset"), "utf8mb4");
  EXPECT_EQ(MYSQL_CONFIG.at("connect_timeout"), "2");
  EXPECT_EQ(MYSQL_CONFIG.at("read_timeout"), "5");
  EXPECT_EQ(MYSQL_CONFIG.at("write_timeout"), "5");

  write_file(data.path() / RemoteSettings::FILE_NAME,
             "mysql.password = pw\nmysql.port = 3307\nmysql.unknown = x\n",
             fs::perms::owner_read | fs::perms::owner_write);
  testing::ScopedEnv host("VEXLING_MYSQL_HOST", "127.0.0.2");
  // The whole map is compared, so mysql.unknown would be noticed if it added an entry. Password
  // and port come from the file, the host from the environment, and the rest stays built in.
  MySQLSettings expected = MYSQL_CONFIG;
  expected["password"] = "pw";
  expected["port"] = "3307";
  expected["host"] = "127.0.0.2";
  EXPECT_EQ(default_mysql_settings(), expected);
}

}  // namespace
}  // namespace vexling
