// The mirror against the shared throw-away MariaDB server; each test has its own database.
// Rows are checked through the mariadb command-line client where it matters what the
// server really holds.

#include "core/mysql_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <thread>

#include "remote/server_fixture.h"
#include "util/utf8.h"

namespace vexling {
namespace {

// The text is 36 characters long and so exactly fills a VARCHAR(36) user_id column like the one in
// the older complaint table below.
const std::string USER_ID = "0f0e0d0c-0b0a-4908-8706-050403020100";

class MySQLClientTest : public ::testing::Test {
 protected:
  // Runs before every test. The database has to exist by name before the settings can be built
  // from it, so the order of these three steps is fixed.
  void SetUp() override {
    server = testing::shared_server();
    database = testing::create_database(server);
    settings = testing::settings_for(server, database);
  }
  // Asks the server without going through the client under test. The USE prefix is needed because
  // sql_rows is given the server but no database. Each row comes back as one string with its
  // columns separated by tabs, and NULL appears as the word NULL.
  std::vector<std::string> rows(const std::string& sql) {
    return testing::sql_rows(server, "USE `" + database + "`; " + sql);
  }
  // For queries that should give one row. Any other number of rows becomes text such as "<0
  // rows>", so a failed comparison shows the count and front() is not called on an empty vector.
  std::string one(const std::string& sql) {
    const auto result = rows(sql);
    return result.size() == 1 ? result.front() : "<" + std::to_string(result.size()) + " rows>";
  }

  testing::ServerInfo server;
  std::string database;
  MySQLSettings settings;
};

// Reads the tables and indexes from information_schema after the first is_available, then drops a
// table to tell a cached answer from a fresh look at the server.
TEST_F(MySQLClientTest, SchemaIsCreatedOnceUntilUpdateConfig) {
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  // The trailing 1 is the result of the LIKE test: the table's collation belongs to utf8mb4, which
  // emoji need.
  EXPECT_EQ(rows("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION LIKE 'utf8mb4%' FROM "
                 "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1"),
            (std::vector<std::string>{"complaint_log\tInnoDB\t1", "daily_mood\tInnoDB\t1",
                                      "user\tInnoDB\t1"}));
  // NON_UNIQUE is 0 for a unique index. The columns are joined in index order, so "user_id,date"
  // also fixes that user_id comes first. The two uk_ indexes are what the repeated-write tests
  // below depend on.
  EXPECT_EQ(rows("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, GROUP_CONCAT(COLUMN_NAME ORDER BY "
                 "SEQ_IN_INDEX) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                 "DATABASE() GROUP BY 1, 2, 3 ORDER BY 1, 2"),
            (std::vector<std::string>{
                "complaint_log\tidx_user_date\t1\tuser_id,date", "complaint_log\tPRIMARY\t0\tid",
                "complaint_log\tuk_complaint_key\t0\tcomplaint_key",
                "daily_mood\tidx_user_id\t1\tuser_id", "daily_mood\tPRIMARY\t0\tid",
                "daily_mood\tuk_user_date\t0\tuser_id,date", "user\tPRIMARY\t0\tuser_id"}));

  // The cached result: a dropped table is not noticed, let alone created again.
  rows("DROP TABLE complaint_log");
  // Both calls still answer true with a table missing, and the count stays at 3 - 1 = 2, so
  // neither of them ran the schema statements again.
  EXPECT_TRUE(client.initialize());
  EXPECT_TRUE(client.is_available());
  EXPECT_EQ(one("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                "DATABASE()"),
            "2");

  // An empty map changes no setting but still discards the cached result. The next is_available
  // goes through the schema again and brings the count from 2 back to 3.
  client.update_config({});
  EXPECT_TRUE(client.is_available());
  EXPECT_EQ(one("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                "DATABASE()"),
            "3");
}

// Starts from a complaint table that has neither complaint_key nor its unique index and already
// holds rows. The client must add both without losing those rows, and only then can a repeated
// call be recognised by its key.
TEST_F(MySQLClientTest, AnOlderComplaintTableGainsTheKeyAndAComplaintSentTwiceIsStoredOnce) {
  rows(
      "CREATE TABLE complaint_log (id INT AUTO_INCREMENT PRIMARY KEY, user_id VARCHAR(36) NOT "
      "NULL, date DATE NOT NULL, timestamp DATETIME NOT NULL, text MEDIUMTEXT, grudge FLOAT "
      "DEFAULT 0.0, level INT DEFAULT 0, keywords MEDIUMTEXT, INDEX idx_user_date (user_id, "
      "date)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
  // Two rows of the same user, day and text. Neither has a key, so both get NULL, and a unique
  // index accepts any number of NULLs. A made-up default such as empty text would collide here.
  rows(
      "INSERT INTO complaint_log (user_id, date, timestamp, text) VALUES ('old', '2024-04-30', "
      "'2024-04-30 10:00:00', '旧的'), ('old', '2024-04-30', '2024-04-30 11:00:00', '旧的')");
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  // Everything but key and text is the same in each call, so a difference between the stored rows
  // can only come from these two.
  const auto send = [&](const std::string& key, const std::string& text) {
    return client.insert_complaint(USER_ID, key, "2024-05-01", "2024-05-01T09:00:00", text, 10.0,
                                   10, "");
  };
  EXPECT_TRUE(send("k-1", "第一条"));
  // The repeat has to report success although it adds no row; a caller that got false would keep
  // sending the complaint.
  EXPECT_TRUE(send("k-1", "第一条"));  // the answer was lost and the call comes again
  EXPECT_TRUE(send("k-2", "第一条"));  // the same text under another key is another complaint
  // Three sends leave two new rows, one per key, after the two old ones: 2 + 2 = 4.
  EXPECT_EQ(rows("SELECT complaint_key, text FROM complaint_log ORDER BY id"),
            (std::vector<std::string>{"NULL\t旧的", "NULL\t旧的", "k-1\t第一条", "k-2\t第一条"}));

  // A second client on the migrated table changes nothing more.
  client.update_config({});
  EXPECT_TRUE(client.is_available());
  EXPECT_EQ(one("SELECT COUNT(*) FROM complaint_log"), "4");
}

// Goes from a port that refuses connections to the right one and then to another database, giving
// update_config only the changed setting each time.
TEST_F(MySQLClientTest, UpdateConfigReconnectsWithTheMergedSettings) {
  MySQLSettings wrong = settings;
  // Nothing is expected to listen on a free port, so the connection fails while all other settings
  // are right.
  wrong["port"] = std::to_string(testing::free_port());
  MySQLClient client(wrong);
  EXPECT_FALSE(client.is_available());
  EXPECT_FALSE(client.is_available());

  // Only the port is passed. The connection can succeed only if host, user, password and database
  // are kept from the earlier settings.
  client.update_config({{"port", settings.at("port")}});
  EXPECT_TRUE(client.is_available());
  EXPECT_TRUE(client.upsert_user(USER_ID, {{"register_time", "2024-05-01T08:00:00"}}));

  // Pooled connections of the old settings go: the next call uses the other database.
  const std::string other = testing::create_database(server);
  // The user was written to the first database. A connection still open to that one would find the
  // user, so the empty record shows that the switch took effect.
  client.update_config({{"database", other}});
  EXPECT_TRUE(client.is_available());
  EXPECT_TRUE(client.get_user(USER_ID).empty());
  // The count needs the table to exist, so it also shows that the schema was created in the second
  // database.
  EXPECT_EQ(one("SELECT COUNT(*) FROM `" + other + "`.`user`"), "0");
}

// The first call inserts the row, the second changes some of its columns, and the last ones name
// no known column. After each step the record is read back to see what changed and what stayed.
TEST_F(MySQLClientTest, UpsertUserInsertsThenChangesOnlyTheGivenColumns) {
  MySQLClient client(settings);
  ASSERT_TRUE(client.upsert_user(USER_ID, {{"register_time", "2024-05-01T09:30:00.123456"},
                                           {"created_at", "2024-05-01T09:30:00.123456"},
                                           {"nickname", "小明😀"},
                                           {"last_complaint_time", ""},
                                           {"consecutive_active_days", std::int64_t{3}},
                                           {"last_active_date", "2024-05-01"}}));
  Record user = client.get_user(USER_ID);
  EXPECT_EQ(user.text("user_id"), USER_ID);
  // The fraction of a second is not kept: 09:30:00.123456 comes back as 09:30:00.
  EXPECT_EQ(user.text("register_time"), "2024-05-01T09:30:00");
  EXPECT_EQ(user.text("created_at"), "2024-05-01T09:30:00");
  EXPECT_EQ(user.text("nickname"), "小明😀");
  // Empty text given for a time column reads back as the empty Value, not as an empty string.
  EXPECT_EQ(*user.find("last_complaint_time"), Value{});
  // These three columns were not given, so they show the defaults of a new row.
  EXPECT_EQ(user.text("hotkey"), "f1");
  EXPECT_EQ(user.integer("has_nodule"), -1);
  EXPECT_EQ(user.real("grudge_speed_multiplier"), 1.0);
  // This key was passed in above but is not a column of the record. It is left out while the other
  // keys of the same call are stored.
  EXPECT_FALSE(user.contains("consecutive_active_days"));

  // The key with backticks would set nickname and phone if it were pasted into the statement. It
  // counts as an unknown name just like bogus, and the known columns of the same call are still
  // written.
  ASSERT_TRUE(client.upsert_user(USER_ID, {{"current_grudge", 42.5},
                                           {"last_complaint_time", "2024-05-02T10:00:00.5"},
                                           {"grudge_speed_multiplier", 1.6},
                                           {"hotkey", "f2"},
                                           {"nickname` = 'x', `phone", "injected"},
                                           {"bogus", std::int64_t{1}}}));
  user = client.get_user(USER_ID);
  EXPECT_EQ(user.text("nickname"), "小明😀");
  EXPECT_EQ(user.text("phone"), "");
  EXPECT_EQ(user.real("current_grudge"), 42.5);
  EXPECT_EQ(user.real("grudge_speed_multiplier"), 1.6);
  // Rounding 10:00:00.5 would give 10:00:01, so this shows that the fraction is cut off.
  EXPECT_EQ(user.text("last_complaint_time"), "2024-05-02T10:00:00");
  EXPECT_EQ(user.text("hotkey"), "f2");
  EXPECT_EQ(user.text("register_time"), "2024-05-01T09:30:00");

  // Nothing but unknown keys: no statement at all.
  EXPECT_FALSE(client.upsert_user(USER_ID, {{"bogus", std::int64_t{1}}}));
  EXPECT_FALSE(client.upsert_user(USER_ID, {}));
  // A single group with count 1 means there is still one row. The two tabs in a row enclose the
  // empty phone.
  EXPECT_EQ(one("SELECT COUNT(*), phone, nickname FROM user GROUP BY phone, nickname"),
            "1\t\t小明😀");
  EXPECT_TRUE(client.get_user("no-such-user").empty());
}

// The unique index on user_id and date allows one summary per user and day, so the second write
// for a day has to update the first one's row.
TEST_F(MySQLClientTest, SecondDailyMoodKeepsOneRowAndTheFirstCreatedAt) {
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  ASSERT_TRUE(client.upsert_daily_mood(USER_ID, "2024-05-01", "第一次", 10.0, 20.0, 3));
  // Sets the creation time far back. Both writes happen within moments, so a created_at that was
  // overwritten by the second one might otherwise look the same.
  rows("UPDATE daily_mood SET created_at = '2001-02-03 04:05:06'");
  // An unchanged id tells an update in place from a delete followed by a new insert.
  const std::string id = one("SELECT id FROM daily_mood");
  ASSERT_TRUE(client.upsert_daily_mood(USER_ID, "2024-05-01", "第二次", 30.5, 70.0, 5));
  EXPECT_EQ(rows("SELECT id, user_id, date, summary, avg_grudge, max_grudge, complaint_count,"
                 " created_at FROM daily_mood"),
            std::vector<std::string>{id + "\t" + USER_ID +
                                     "\t2024-05-01\t第二次\t30.5\t70\t5\t2001-02-03 04:05:06"});

  // The 3rd is stored before the 2nd, so newest first by date differs from the order of insertion.
  // The other user's row is the newest of all and would come first if the history were not limited
  // to USER_ID.
  ASSERT_TRUE(client.upsert_daily_mood(USER_ID, "2024-05-03", "三", 1.0, 1.0, 1));
  ASSERT_TRUE(client.upsert_daily_mood(USER_ID, "2024-05-02", "二", 1.0, 1.0, 1));
  ASSERT_TRUE(client.upsert_daily_mood("someone-else", "2024-05-04", "别人", 1.0, 1.0, 1));
  // The limit of 2 keeps the newest days, the 3rd and the 2nd, and drops the 1st.
  const auto history = client.get_daily_mood_history(USER_ID, 2);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].text("date"), "2024-05-03");
  EXPECT_EQ(history[1].text("date"), "2024-05-02");
  EXPECT_EQ(client.get_daily_mood_history(USER_ID).size(), 3u);
}

// Checks order, exact text and deletion by day, using characters of four UTF-8 bytes and a text
// larger than the 65,535 bytes a TEXT column can hold.
TEST_F(MySQLClientTest, ComplaintsRoundTripEmojiAndAMebibyteOfText) {
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  const std::string emoji = "老板又改需求😤🔥";
  std::string large;
  while (large.size() < (1u << 20)) large += "加班到深夜😩\n";
  // Stored first but with the later time, 18:00 against 09:00. That day[0] is the other complaint
  // shows that the result is sorted by timestamp.
  ASSERT_TRUE(client.insert_complaint(USER_ID, "key-1", "2024-05-01", "2024-05-01T18:00:00.5",
                                      large, 55.5, 60, "加班,深夜"));
  ASSERT_TRUE(client.insert_complaint(USER_ID, "key-2", "2024-05-01", "2024-05-01T09:00:00.250000",
                                      emoji, 12.0, 10, "需求"));
  ASSERT_TRUE(client.insert_complaint(USER_ID, "key-3", "2024-05-02", "2024-05-02T09:00:00", "次日",
                                      1.0, 0, ""));

  const auto day = client.get_complaints(USER_ID, "2024-05-01");
  ASSERT_EQ(day.size(), 2u);
  EXPECT_EQ(day[0].text("text"), emoji);
  EXPECT_EQ(day[0].text("timestamp"), "2024-05-01T09:00:00");
  EXPECT_EQ(day[0].text("date"), "2024-05-01");
  EXPECT_EQ(day[0].real("grudge"), 12.0);
  EXPECT_EQ(day[0].integer("level"), 10);
  EXPECT_EQ(day[0].text("keywords"), "需求");
  // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print a mebibyte of text on
  // failure.
  EXPECT_TRUE(day[1].text("text") == large) << "large text changed on the way";
  // Six Chinese characters and two emoji make 8, and F09F94A5 is the four-byte UTF-8 form of the
  // last one. The server therefore holds real characters, not bytes stored under a wrong character
  // set. The values 12 and 55.5 have exact binary forms, so matching the grudge by equality works.
  EXPECT_EQ(one("SELECT CHAR_LENGTH(text), HEX(RIGHT(text, 1)) FROM complaint_log WHERE "
                "grudge = 12"),
            "8\tF09F94A5");
  EXPECT_EQ(one("SELECT CHAR_LENGTH(text) FROM complaint_log WHERE grudge = 55.5"),
            std::to_string(utf8::length(large)));

  // Deletes one day only; the complaint of 2024-05-02 must still be there afterwards.
  EXPECT_TRUE(client.delete_complaints(USER_ID, "2024-05-01"));
  EXPECT_TRUE(client.get_complaints(USER_ID, "2024-05-01").empty());
  const auto next = client.get_complaints(USER_ID, "2024-05-02");
  ASSERT_EQ(next.size(), 1u);
  // Empty keywords stay an empty string, unlike an empty time, which reads back as the empty
  // Value.
  EXPECT_EQ(*next[0].find("keywords"), Value{std::string()});
}

// Covers the general calls that take SQL and parameters: the ids of inserts, the type of each
// returned value and the result of statements that fail.
TEST_F(MySQLClientTest, StatementHelpers) {
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  const auto first =
      client.execute_insert("INSERT INTO complaint_log (user_id, date, timestamp) VALUES (?, ?, ?)",
                            {USER_ID, "2024-05-01", "2024-05-01 10:00:00"});
  const auto second =
      client.execute_insert("INSERT INTO complaint_log (user_id, date, timestamp) VALUES (?, ?, ?)",
                            {USER_ID, "2024-05-01", "2024-05-01 11:00:00"});
  ASSERT_TRUE(first && second);
  // The table is new and nobody else writes to it, so the automatic ids follow each other.
  EXPECT_EQ(*second, *first + 1);
  EXPECT_EQ(one("SELECT GROUP_CONCAT(id ORDER BY id) FROM complaint_log"),
            std::to_string(*first) + "," + std::to_string(*second));

  // One column for each kind of value: integer, real, text, NULL and a date, which comes back as
  // text. The first three also show that parameters keep their type on the way to the server and
  // back.
  const auto typed = client.execute_query(
      "SELECT ? AS i, ? AS r, ? AS t, NULL AS n, CAST('2024-02-29' AS DATE) AS d",
      {std::int64_t{-7}, 2.25, "文字"});
  ASSERT_EQ(typed.size(), 1u);
  std::vector<Value> values;
  // The record yields its values in the order of the SELECT list, i, r, t, n, d; sorted by name, d
  // would come first.
  for (const auto& [name, value] : typed[0]) values.push_back(value);
  EXPECT_EQ(values, (std::vector<Value>{std::int64_t{-7}, 2.25, std::string("文字"),
                                        std::monostate{}, std::string("2024-02-29")}));

  // Failing statements: a rejected write leaves nothing behind.
  EXPECT_FALSE(client.execute_update(
      "INSERT INTO complaint_log (user_id, date, timestamp) VALUES (?, ?, ?), (?, ?, ?)",
      {USER_ID, "2024-05-03", "2024-05-03 10:00:00", USER_ID, "not a date", "x"}));
  EXPECT_FALSE(client.execute_update("UPDATE no_such_table SET a = 1"));
  // The statement has one placeholder and no value is given for it, which must count as a failure.
  EXPECT_FALSE(client.execute_update("DELETE FROM complaint_log WHERE id = ?"));
  EXPECT_FALSE(client.execute_insert("INSERT INTO nowhere VALUES (1)").has_value());
  EXPECT_TRUE(client.execute_query("SELECT * FROM nowhere").empty());
  // Only the two rows from the start remain. The first row of the rejected insert was valid by
  // itself, but it was not kept either.
  EXPECT_EQ(one("SELECT COUNT(*) FROM complaint_log"), "2");
}

// Under InnoDB's default isolation, a connection that stays in one transaction keeps seeing the
// data of its first read. The reader reads before and after the second write, so a transaction
// left open on its connection would return the old nickname.
TEST_F(MySQLClientTest, ReadsSeeWhatOthersCommittedSince) {
  MySQLClient reader(settings);
  MySQLClient writer(settings);
  ASSERT_TRUE(
      writer.upsert_user(USER_ID, {{"register_time", "2024-05-01T08:00:00"}, {"nickname", "一"}}));
  EXPECT_EQ(reader.get_user(USER_ID).text("nickname"), "一");
  ASSERT_TRUE(writer.upsert_user(USER_ID, {{"nickname", "二"}}));
  EXPECT_EQ(reader.get_user(USER_ID).text("nickname"), "二");
}

// Twelve threads use one client at once, more than the five connections it keeps idle. Every call
// must succeed, and the surplus connections must be closed afterwards.
TEST_F(MySQLClientTest, ManyThreadsShareAPoolOfAtMostFiveIdleConnections) {
  MySQLClient client(settings);
  ASSERT_TRUE(client.is_available());
  constexpr int THREADS = 12;
  constexpr int WRITES = 10;
  // Holds each thread until all twelve have arrived, so that their slow queries overlap.
  std::latch start(THREADS);
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Every thread holds a connection at the same time for a moment.
      if (!client.execute_query("SELECT SLEEP(0.5)").empty()) ++succeeded;
      for (int i = 0; i < WRITES; ++i) {
        const std::string thread = "thread-" + std::to_string(t);
        // The call's bool adds 1 for a success and 0 for a failure. Keys such as "thread-3-7"
        // differ for each write, so none is taken for a repeat.
        succeeded += client.insert_complaint(thread, thread + "-" + std::to_string(i), "2024-05-01",
                                             "2024-05-01T12:00:00", "并发", 1.0, 0, "");
      }
      // Frees what the MySQL client library keeps for this thread; it has to be called on the
      // thread itself before it ends.
      mysql_thread_done();
    });
  }
  for (auto& thread : threads) thread.join();
  // Each thread counts one query and ten inserts: 12 * 11 = 132.
  EXPECT_EQ(succeeded, THREADS * (WRITES + 1));
  EXPECT_EQ(one("SELECT COUNT(*), COUNT(DISTINCT user_id) FROM complaint_log"),
            std::to_string(THREADS * WRITES) + "\t" + std::to_string(THREADS));

  // The idle connections left open on the server are the pool.
  const std::string pooled = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" +
                             database + "' AND USER = 'vexling'";
  // A closed connection can stay in the server's process list for a moment, so the count is polled
  // for up to ten seconds before it is judged.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (one(pooled) != "5" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(one(pooled), "5");
}

// init_mysql replaces the client that get_mysql_client hands out. An empty map takes the settings
// from the remote settings file, any other map is used as it stands.
TEST_F(MySQLClientTest, SharedClientFromTheRemoteSettings) {
  testing::TempDataDir data;
  {
    // The inner block closes the stream, so the file is complete on disk before init_mysql reads
    // it.
    std::ofstream file(data.path() / "remote.conf");
    file << "mysql.port = " << server.port << "\nmysql.password = " << server.password
         << "\nmysql.database = " << database << "\n";
  }
  const auto shared = init_mysql({});
  EXPECT_EQ(get_mysql_client(), shared);
  EXPECT_EQ(get_mysql_client(), shared);
  EXPECT_TRUE(shared->is_available());

  // Exactly the given map: without user and password it cannot connect.
  const auto partial = init_mysql({{"port", std::to_string(server.port)}});
  EXPECT_EQ(get_mysql_client(), partial);
  EXPECT_FALSE(partial->is_available());
  // A client that has been replaced keeps working for whoever still holds it.
  EXPECT_TRUE(shared->upsert_user(USER_ID, {{"register_time", "2024-05-01T08:00:00"}}));
  // Leaves a client with complete settings as the shared one instead of the partial one.
  init_mysql(settings);
}

}  // namespace
}  // namespace vexling
