// The user database's hooks reach a real server through the mirror; what the server holds
// is read with the mariadb command-line client.

#include <gtest/gtest.h>

#include "core/mysql_client.h"
#include "core/user_db.h"
#include "remote/server_fixture.h"
#include "support/temp_dir.h"

namespace vexling {
namespace {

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
  // The full row, with its empty last_complaint_time and the two local-only columns.
  EXPECT_EQ(rows("SELECT user_id, register_time, created_at, last_complaint_time IS NULL, "
                 "hotkey, grudge_speed_multiplier FROM user"),
            std::vector<std::string>{id + "\t2024-05-01 09:30:00\t2024-05-01 09:30:00\t1\tf1\t1"});

  db.update_user_info(id, "小明😀");
  clock->set({2024, 5, 1, 18, 5, 9, 500000});
  db.update_complaint(id, "老板又改需求😤", 42.5, 40, {"老板", "需求"});
  EXPECT_EQ(rows("SELECT nickname, last_complaint_time, current_grudge FROM user"),
            std::vector<std::string>{"小明😀\t2024-05-01 18:05:09\t42.5"});
  EXPECT_EQ(rows("SELECT date, timestamp, text, grudge, level, keywords FROM complaint_log"),
            std::vector<std::string>{
                "2024-05-01\t2024-05-01 18:05:09\t老板又改需求😤\t42.5\t40\t老板,需求"});

  db.daily_summarize(id, "有点烦，关键词：老板", Date{2024, 5, 1});
  EXPECT_EQ(rows("SELECT date, summary, avg_grudge, max_grudge, complaint_count FROM "
                 "daily_mood"),
            std::vector<std::string>{"2024-05-01\t有点烦，关键词：老板\t42.5\t42.5\t1"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM complaint_log"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("SELECT daily_summary, avg_daily_grudge, yesterday_max_grudge FROM user"),
            std::vector<std::string>{"有点烦，关键词：老板\t42.5\t42.5"});
}

}  // namespace
}  // namespace vexling
