// The remote copies as the running program makes them: a throw-away MariaDB server as the
// mirror, and the cloud stand-in as the object store, both on 127.0.0.1.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "build_config.h"
#include "chat_case.h"
#include "support/process_state.h"
#include "util/clock.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

namespace fs = std::filesystem;

// "🔄换一条" inside the 340 x 280 share dialog.
const QPoint REGENERATE_BUTTON(293, 258);

// A MariaDB server of its own, started by the remote tests' script and removed at the end.
class MariaDBServer {
 public:
  explicit MariaDBServer(const fs::path& dir) : _state(dir / "mariadb.state") {
    const ToolResult started = script("start");
    if (started.exit_code != 0) throw std::runtime_error("mariadb did not start: " + started.err);
    std::ifstream in(_state);
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) _values[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  ~MariaDBServer() { stop(); }

  void stop() { script("stop"); }
  // SIGSTOP: the port still accepts, nothing answers; returns once the stop took effect.
  void pause() const {
    ::kill(pid(), SIGSTOP);
    wait_until([&] { return paused(); }, 5000);
  }
  bool paused() const { return vexling::testing::process_stopped(pid()); }
  void resume() const { ::kill(pid(), SIGCONT); }
  // The program's settings for the mirror: VEXLING_MYSQL_*.
  std::map<QString, QString> mirror_env() const {
    std::map<QString, QString> env;
    for (const char* key : {"port", "user", "password", "database"}) {
      env[QStringLiteral("VEXLING_MYSQL_") + QString(key).toUpper()] =
          QString::fromStdString(_values.at(key));
    }
    env["VEXLING_MYSQL_HOST"] = "127.0.0.1";
    return env;
  }
  // Result rows of a query as root through the mariadb client, tab-separated.
  std::vector<std::string> rows(const std::string& sql) const {
    const ToolResult result = run_tool(
        "mariadb",
        {"--no-defaults", "--socket=" + QString::fromStdString(_values.at("dir")) + "/sock",
         "-uroot", "-N", "-B", "-e", QString::fromStdString(sql),
         QString::fromStdString(_values.at("database"))},
        QProcessEnvironment::systemEnvironment());
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
  }

 private:
  ToolResult script(const char* command) const {
    return run_tool("bash",
                    {QString::fromStdString(path_to_utf8(fs::path(MARIADB_SERVER_SCRIPT))), command,
                     QString::fromStdString(path_to_utf8(_state))},
                    QProcessEnvironment::systemEnvironment(), 60000);
  }

  int pid() const { return std::stoi(_values.at("pid")); }

  fs::path _state;
  std::map<std::string, std::string> _values;
};

// The cloud stand-in program beside the vexling binary.
class CloudServer {
 public:
  CloudServer() {
    const fs::path program =
        fs::path(VEXLING_BINARY).parent_path() / "vexling_cloud_standin_server";
    _process.start(QString::fromStdString(path_to_utf8(program)), {});
    if (!_process.waitForStarted(10000) || !_process.waitForReadyRead(10000)) {
      throw std::runtime_error("the cloud stand-in did not start: " + path_to_utf8(program));
    }
    _port = QString::fromUtf8(_process.readLine()).trimmed();
  }
  ~CloudServer() {
    _process.closeWriteChannel();
    if (!_process.waitForFinished(5000)) _process.kill();
    _process.waitForFinished(5000);
  }

  std::map<QString, QString> cloud_env() const {
    return {{"VEXLING_CLOUD_APP_ID", "test-app"},
            {"VEXLING_CLOUD_APP_KEY", "test-key"},
            {"VEXLING_CLOUD_SERVER", "http://127.0.0.1:" + _port},
            {"VEXLING_NETWORK_PROBE_HOST", "127.0.0.1"},
            {"VEXLING_NETWORK_PROBE_PORT", _port},
            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
  }
  std::vector<std::string> requests() {
    std::vector<std::string> lines;
    for (QString line = ask("requests"); line != "." && !line.isEmpty(); line = read_line()) {
      lines.push_back(line.toStdString());
    }
    return lines;
  }
  // From now on the stand-in reads requests and never answers them.
  void never_answer() { ask("never_answers"); }
  // Connections to the stand-in still open from both ends: requests it holds unanswered.
  int open_connections() { return ask("open").toInt(); }
  nlohmann::json objects(const std::string& class_name) {
    return nlohmann::json::parse(
        ask("objects " + QString::fromStdString(class_name)).toStdString());
  }

 private:
  QString ask(const QString& question) {
    _process.write((question + "\n").toUtf8());
    _process.waitForBytesWritten(5000);
    return read_line();
  }
  QString read_line() {
    while (!_process.canReadLine() && _process.waitForReadyRead(5000)) {
    }
    return QString::fromUtf8(_process.readLine()).trimmed();
  }

  QProcess _process;
  QString _port;
};

class RemoteRoad : public ChatCase {
 protected:
  // Clicks the cool-down icon until the reset is stored; a comfort bubble still open can
  // keep the hover bar from showing for a few seconds.
  bool cool_down() const {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (click_icon(COOL_DOWN_ICON) && wait_until([&] { return local_resets() == 1; }, 5000)) {
        return true;
      }
      session->tool("xdotool", {"mousemove", "10", "10"});
    }
    return false;
  }
  std::int64_t local_resets() const {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT total_resets FROM user").getInt64();
  }
  // Calls for the mirror waiting in the local file, of one kind or of all.
  std::int64_t queued(const std::string& kind = "%") const {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
    SQLite::Statement count(db, "SELECT COUNT(*) FROM mirror_outbox WHERE kind LIKE ?");
    count.bind(1, kind);
    count.executeStep();
    return count.getColumn(0).getInt64();
  }
  std::string local_user_id() const {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT user_id FROM user").getString();
  }
  void quit() {
    ASSERT_TRUE(session->close_window(window));
    ASSERT_TRUE(app->wait_for_exit(30000));
    EXPECT_EQ(app->exit_code(), 0) << app->errors();
  }
};

TEST_P(RemoteRoad, TheMirrorGetsComplaintCoolDownAndDaySummary) {
  if (!VEXLING_WITH_MYSQL) GTEST_SKIP() << "built without the MySQL client";
  MariaDBServer server(runtime());
  start(server.mirror_env());
  // The user row written at start-up reaches the mirror without any further write.
  EXPECT_TRUE(wait_until(
      [&] {
        return server.rows("SELECT user_id, hotkey FROM user") ==
               std::vector<std::string>{local_user_id() + "\tf1"};
      },
      15000));
  ASSERT_NO_FATAL_FAILURE(complain("老板又让加班，烦死了", 1));
  const std::string user = local_user_id();
  EXPECT_TRUE(wait_until(
      [&] {
        return server.rows("SELECT user_id, text FROM complaint_log") ==
               std::vector<std::string>{user + "\t老板又让加班，烦死了"};
      },
      15000));

  ASSERT_TRUE(cool_down()) << app->errors();
  EXPECT_TRUE(wait_until(
      [&] {
        return server.rows("SELECT total_resets, current_grudge FROM user") ==
               std::vector<std::string>{"1\t0"};
      },
      10000))
      << server.rows("SELECT total_resets, current_grudge FROM user").size();

  ASSERT_NO_FATAL_FAILURE(quit());
  const std::string today = iso_date(PLAIN_DAY);
  EXPECT_EQ(server.rows("SELECT user_id, date, complaint_count FROM daily_mood"),
            std::vector<std::string>{user + "\t" + today + "\t1"});
}

TEST_P(RemoteRoad, WithItsMirrorServerDownThePetStoresLocallyAndQuitsCleanly) {
  if (!VEXLING_WITH_MYSQL) GTEST_SKIP() << "built without the MySQL client";
  MariaDBServer server(runtime());
  server.stop();
  start(server.mirror_env());
  ASSERT_NO_FATAL_FAILURE(complain("又开会，累", 1));
  EXPECT_EQ(stored_complaints().front().text, "又开会，累");
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_P(RemoteRoad,
       WithItsMirrorServerStoppedThePetAnswersAtOnceAndALaterStartSendsTheComplaintOnce) {
  if (!VEXLING_WITH_MYSQL) GTEST_SKIP() << "built without the MySQL client";
  MariaDBServer server(runtime());
  start(server.mirror_env());
  // The mirror is attached and answers: it holds the user row.
  ASSERT_TRUE(wait_until(
      [&] { return server.rows("SELECT COUNT(*) FROM user") == std::vector<std::string>{"1"}; },
      15000));
  // Counts every complaint that really lands in the mirror's table.
  server.rows(
      "CREATE TABLE arrivals (text MEDIUMTEXT); CREATE TRIGGER count_arrival AFTER INSERT ON "
      "complaint_log FOR EACH ROW INSERT INTO arrivals VALUES (NEW.text)");

  server.pause();
  const std::string text = "服务器睡着了，我还在加班";
  ASSERT_TRUE(focus_other_app());
  key("F1");
  ASSERT_TRUE(wait_for_chat_dialogs(1)) << app->errors();
  ASSERT_TRUE(focus(chat_dialogs().front()));
  paste(text);
  const QStringList before = other_windows();
  key("ctrl+Return");
  // The answer comes while the server still sleeps; it used to wait out the mirror's
  // time-outs first (11 s for a first complaint).
  EXPECT_TRUE(wait_until(
      [&] {
        const QStringList now = other_windows();
        return now.size() == 1 && !before.contains(now.front());
      },
      4000))
      << "no bubble while the mirror's server is stopped";
  EXPECT_TRUE(server.paused());
  ASSERT_TRUE(wait_until([&] { return stored_complaints().size() == 1; }, 10000));

  QElapsedTimer quitting;
  quitting.start();
  ASSERT_TRUE(session->close_window(window));
  ASSERT_TRUE(app->wait_for_exit(5000)) << "quitting waited for the stopped server";
  std::printf("quit took %lld ms with the mirror's server stopped\n",
              static_cast<long long>(quitting.elapsed()));
  EXPECT_EQ(app->exit_code(), 0) << app->errors();
  EXPECT_TRUE(server.paused());
  EXPECT_EQ(queued("insert_complaint"), 1);  // kept for a later start

  server.resume();
  start(server.mirror_env());
  EXPECT_TRUE(wait_until([&] { return queued() == 0; }, 30000)) << queued() << " still queued";
  EXPECT_EQ(server.rows("SELECT text FROM arrivals"), std::vector<std::string>{text});
  // The day's summary made at the first quit came after the complaint, as it was made.
  EXPECT_EQ(server.rows("SELECT complaint_count FROM daily_mood"), std::vector<std::string>{"1"});
  ASSERT_NO_FATAL_FAILURE(quit());
  EXPECT_EQ(server.rows("SELECT text FROM arrivals"), std::vector<std::string>{text});
}

TEST_P(RemoteRoad, EachComplaintBecomesOneCloudObjectAndACoolDownLooksUpTheUser) {
  CloudServer cloud;
  fs::create_directories(data());
  // A session kept by an earlier sign-in, its token in the plain form of older files.
  std::ofstream(data() / ".session") << "cloud-user-1\nplain-session-token\n";
  start(cloud.cloud_env());

  ASSERT_NO_FATAL_FAILURE(complain("老板又让加班，烦死了", 1));
  ASSERT_TRUE(wait_until([&] { return cloud.objects("ComplaintLog").size() == 1; }, 20000))
      << app->errors();
  // No crisis text: a crisis bubble takes clicks, and it lies over the icons clicked below.
  ASSERT_NO_FATAL_FAILURE(complain("开会开到十点，加班加到烦死了", 2));
  ASSERT_TRUE(wait_until([&] { return cloud.objects("ComplaintLog").size() == 2; }, 20000))
      << app->errors();

  const auto stored = stored_complaints();
  const auto objects = cloud.objects("ComplaintLog");
  const auto journalled = journal();
  const std::string today = iso_date(PLAIN_DAY);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(objects[i]["user_id"], local_user_id());
    EXPECT_EQ(objects[i]["text"], stored[i].text);
    EXPECT_EQ(objects[i]["grudge"].get<double>(), stored[i].grudge);
    EXPECT_EQ(objects[i]["level"], journalled[i]["level"]);
    std::string keywords;
    for (const auto& word : journalled[i]["keywords"]) {
      keywords += (keywords.empty() ? "" : ",") + word.get<std::string>();
    }
    EXPECT_EQ(objects[i]["keywords"], keywords);
    EXPECT_EQ(objects[i]["timestamp"], today);
  }
  // The second text holds several lexicon words: they travel as one joined text.
  EXPECT_NE(objects[1]["keywords"].get<std::string>().find(','), std::string::npos);

  const auto user_lookups = [&] {
    std::size_t count = 0;
    for (const std::string& request : cloud.requests()) {
      count += request == "GET /1.1/classes/_User";
    }
    return count;
  };
  EXPECT_EQ(user_lookups(), 0u);
  ASSERT_TRUE(cool_down()) << app->errors();
  EXPECT_TRUE(wait_until([&] { return user_lookups() == 1; }, 20000)) << app->errors();

  // A share card reports its counter too; another text on the same card does not.
  ASSERT_TRUE(click_icon(CARD_ICON));
  EXPECT_TRUE(wait_until([&] { return user_lookups() == 2; }, 20000)) << app->errors();
  QString dialog;
  ASSERT_TRUE(
      wait_until([&] { return !(dialog = program_window_of_size(340, 280)).isEmpty(); }, 20000));
  const Geometry g = session->geometry(dialog).value();
  session->tool("xdotool",
                {"mousemove", "--sync", QString::number(g.x + REGENERATE_BUTTON.x()),
                 QString::number(g.y + REGENERATE_BUTTON.y()), "sleep", "0.3", "click", "1"});
  // The new text comes in a new dialog, after a counter push would have been queued.
  ASSERT_TRUE(wait_until(
      [&] {
        return program_window_of_size(340, 280) != dialog &&
               !program_window_of_size(340, 280).isEmpty();
      },
      20000));
  // A complaint after it travels through the same queue: once its object is there, so is
  // the lookup of a counter queued before it.
  ASSERT_NO_FATAL_FAILURE(complain("又开会了，烦", 3));
  ASSERT_TRUE(wait_until([&] { return cloud.objects("ComplaintLog").size() == 3; }, 20000))
      << app->errors();
  EXPECT_EQ(user_lookups(), 2u);
  ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_P(RemoteRoad, ACloudServerThatNeverAnswersHoldsNothingUp) {
  CloudServer cloud;
  cloud.never_answer();
  fs::create_directories(data());
  std::ofstream(data() / ".session") << "cloud-user-1\nplain-session-token\n";
  start(cloud.cloud_env());
  // The kept session's check has reached the server, which holds it.
  ASSERT_TRUE(wait_until(
      [&] {
        const auto requests = cloud.requests();
        return std::find(requests.begin(), requests.end(), "GET /1.1/users/me") != requests.end();
      },
      20000))
      << app->errors();
  // The pet takes the hotkey and opens its chat while the check still waits for its answer.
  ASSERT_TRUE(focus_other_app());
  key("F1");
  ASSERT_TRUE(wait_for_chat_dialogs(1)) << app->errors();
  EXPECT_GE(cloud.open_connections(), 1) << "the check had ended before the pet answered";
  ASSERT_NO_FATAL_FAILURE(quit());
}

INSTANTIATE_TEST_SUITE_P(Desktop, RemoteRoad, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
