// The user database's hooks reach a real server through the mirror; what the server holds
// is read with the mariadb command-line client.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/mysql_client.h"
#include "core/user_db.h"
#include "remote/server_fixture.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

// Polls until done() holds or a minute has passed (a server may first sit out time-outs).
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The calls waiting in the outbox of the data folder's database.
std::int64_t queued(const testing::TempDataDir& data) {
  SQLite::Database file((data.path() / "vexling.db").string(), SQLite::OPEN_READONLY);
  return file.execAndGet("SELECT COUNT(*) FROM mirror_outbox").getInt64();
}

// A private server of its own, and what it holds, as the mariadb client reads it.
struct StoppableMirror {
  testing::PrivateServer server;
  std::vector<std::string> rows(const std::string& sql) const {
    return testing::sql_rows(server.info(), "USE vexling; " + sql);
  }
  std::shared_ptr<MySQLClient> client() const {
    return std::make_shared<MySQLClient>(
        testing::settings_for(server.info(), server.info().database));
  }
};

TEST(UserDBMirror, HooksWriteTheUserRowComplaintsAndSummaries) {
  const testing::ServerInfo server = testing::shared_server();
  const std::string database = testing::create_database(server);
  const auto rows = [&](const std::string& sql) {
    return testing::sql_rows(server, "USE `" + database + "`; " + sql);
  };
  testing::TempDataDir data;
  auto clock = std::make_shared<FixedClock>(LocalDateTime{2024, 5, 1, 9, 30, 0, 123456});
  UserDB db("vexling.db", clock, std::make_shared<SeededRandom>(7));
  const std::string id = db.get_or_create_user();

  auto mirror = std::make_shared<MySQLClient>(testing::settings_for(server, database));
  db.set_mysql(mirror);
  // Sent by the outbox's thread: done once the outbox is empty.
  ASSERT_TRUE(eventually([&] { return queued(data) == 0; }));
  // The full row, with its empty last_complaint_time and the two local-only columns.
  EXPECT_EQ(rows("SELECT user_id, register_time, created_at, last_complaint_time IS NULL, "
                 "hotkey, grudge_speed_multiplier FROM user"),
            std::vector<std::string>{id + "\t2024-05-01 09:30:00\t2024-05-01 09:30:00\t1\tf1\t1"});

  db.update_user_info(id, "小明😀");
  clock->set({2024, 5, 1, 18, 5, 9, 500000});
  db.update_complaint(id, "老板又改需求😤", 42.5, 40, {"老板", "需求"});
  ASSERT_TRUE(eventually([&] { return queued(data) == 0; }));
  EXPECT_EQ(rows("SELECT nickname, last_complaint_time, current_grudge FROM user"),
            std::vector<std::string>{"小明😀\t2024-05-01 18:05:09\t42.5"});
  EXPECT_EQ(rows("SELECT date, timestamp, text, grudge, level, keywords FROM complaint_log"),
            std::vector<std::string>{
                "2024-05-01\t2024-05-01 18:05:09\t老板又改需求😤\t42.5\t40\t老板,需求"});

  db.daily_summarize(id, "有点烦，关键词：老板", Date{2024, 5, 1});
  ASSERT_TRUE(eventually([&] { return queued(data) == 0; }));
  EXPECT_EQ(rows("SELECT date, summary, avg_grudge, max_grudge, complaint_count FROM "
                 "daily_mood"),
            std::vector<std::string>{"2024-05-01\t有点烦，关键词：老板\t42.5\t42.5\t1"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM complaint_log"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("SELECT daily_summary, avg_daily_grudge, yesterday_max_grudge FROM user"),
            std::vector<std::string>{"有点烦，关键词：老板\t42.5\t42.5"});
}

// How the server goes away in the middle of a run, and comes back.
struct Outage {
  const char* name;
  void (testing::PrivateServer::*away)();
  void (testing::PrivateServer::*back)();
};

void PrintTo(const Outage& outage, std::ostream* out) { *out << outage.name; }

class UserDBMirrorOutage : public ::testing::TestWithParam<Outage> {};

TEST_P(UserDBMirrorOutage, HoldsNoCallAndTheServerGetsEveryChangeInOrderOnceItAnswers) {
  StoppableMirror mirror;
  testing::TempDataDir data;
  auto clock = std::make_shared<FixedClock>(LocalDateTime{2024, 5, 1, 9, 0, 0});
  UserDB db("vexling.db", clock, std::make_shared<SeededRandom>(11));
  const std::string id = db.get_or_create_user();
  db.set_mysql(mirror.client());
  // Sent and its answer read: the server holds the row and keeps a connection of the mirror.
  ASSERT_TRUE(eventually([&] { return queued(data) == 0; }));

  (mirror.server.*GetParam().away)();
  for (int i = 0; i < 3; ++i) {
    clock->set({2024, 5, 1, 10 + i, 0, 0});
    db.update_complaint(id, "第" + std::to_string(i) + "条", 10.0 * (i + 1), 10, {"加班"});
  }
  db.update_hotkey(id, "f2");
  // Every call came back while the server is away; its changes wait in the outbox.
  if (GetParam().away == &testing::PrivateServer::pause) {
    EXPECT_TRUE(mirror.server.paused());
  }
  EXPECT_EQ(queued(data), 7);  // two calls per complaint, the row after the hotkey
  EXPECT_EQ(db.get_today_complaints(id).size(), 3u);

  (mirror.server.*GetParam().back)();
  ASSERT_TRUE(eventually([&] { return queued(data) == 0; }));
  EXPECT_EQ(
      mirror.rows("SELECT text, timestamp, grudge FROM complaint_log ORDER BY id"),
      (std::vector<std::string>{"第0条\t2024-05-01 10:00:00\t10", "第1条\t2024-05-01 11:00:00\t20",
                                "第2条\t2024-05-01 12:00:00\t30"}));
  EXPECT_EQ(mirror.rows("SELECT COUNT(DISTINCT complaint_key) FROM complaint_log"),
            std::vector<std::string>{"3"});
  EXPECT_EQ(mirror.rows("SELECT hotkey, total_complaints, current_grudge FROM user"),
            std::vector<std::string>{"f2\t3\t30"});
}

INSTANTIATE_TEST_SUITE_P(UserDBMirror, UserDBMirrorOutage,
                         ::testing::Values(Outage{"Stopped", &testing::PrivateServer::pause,
                                                  &testing::PrivateServer::resume},
                                           Outage{"Killed", &testing::PrivateServer::kill,
                                                  &testing::PrivateServer::restart}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserDBMirror, WhatAStartCouldNotSendTheNextStartSendsOnceEvenWhenSentTwice) {
  StoppableMirror mirror;
  testing::TempDataDir data;
  auto clock = std::make_shared<FixedClock>(LocalDateTime{2024, 5, 1, 9, 0, 0});
  mirror.server.kill();
  std::string id;
  {
    UserDB db("vexling.db", clock, std::make_shared<SeededRandom>(12));
    id = db.get_or_create_user();
    db.set_mysql(mirror.client());
    db.update_complaint(id, "早上", 20.0, 20, {});
    clock->set({2024, 5, 1, 18, 0, 0});
    db.update_complaint(id, "晚上", 40.0, 40, {});
    db.close();
  }
  EXPECT_EQ(queued(data), 5);
  {
    // As if the complaints had been sent and their answers lost: both come again.
    SQLite::Database file((data.path() / "vexling.db").string(), SQLite::OPEN_READWRITE);
    file.exec(
        "INSERT INTO mirror_outbox (kind, arguments) SELECT kind, arguments FROM "
        "mirror_outbox WHERE kind = 'insert_complaint' ORDER BY id");
  }

  mirror.server.restart();
  UserDB db("vexling.db", clock, std::make_shared<SeededRandom>(13));
  db.set_mysql(mirror.client());
  ASSERT_TRUE(eventually([&] { return queued(data) == 0; }));
  EXPECT_EQ(mirror.rows("SELECT user_id, text FROM complaint_log ORDER BY id"),
            (std::vector<std::string>{id + "\t早上", id + "\t晚上"}));
  EXPECT_EQ(mirror.rows("SELECT total_complaints, last_complaint_time FROM user"),
            std::vector<std::string>{"2\t2024-05-01 18:00:00"});
}

}  // namespace
}  // namespace vexling
