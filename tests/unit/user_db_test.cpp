/*
 * Runs UserDB on real SQLite files in a temporary data folder and checks its schema, migration,
 * counters, daily summaries, streaks, locking and copying to a mirror. A test opens the database
 * through the fixture, moves the shared clock to choose the day, and uses raw() as a second
 * connection to prepare or inspect the file. With a mirror set, operations also queue calls in the
 * mirror_outbox table, and a background thread sends them in order. Mirror tests therefore wait
 * for an expected number of calls before looking, and often close the database first so that the
 * queue has settled.
 */
#include "core/user_db.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace vexling {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keeps the order in which the record holds its columns, so a test can check where a migration put
// a new one.
std::vector<std::string> column_names(const Record& r) {
  std::vector<std::string> names;
  for (const auto& [name, value] : r) names.push_back(name);
  return names;
}

// Binary mode keeps line ends as they are, which matters because the results are compared byte for
// byte.
std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A mirror that records every call as one line and can refuse, fail or throw. The outbox's
// thread calls it, the test reads it: everything under one lock.
class RecordingMirror : public Mirror {
 public:
  // user_fields grows with upsert_user calls alone, so its indexes match those of calls just where
  // no other kind of call was made.
  struct Seen {
    std::vector<std::string> calls;
    std::vector<Record> user_fields;
  };
  bool is_available() override { return locked().available; }
  bool upsert_user(const std::string& id, const Record& fields) override {
    const std::lock_guard lock(_lock);
    // Stored before act() decides the outcome, so the fields of a call that is refused or throws
    // can be checked too.
    _seen.user_fields.push_back(fields);
    return act("upsert_user " + id);
  }
  bool insert_complaint(const std::string& id, const std::string& key, const std::string& date,
                        const std::string& timestamp, const std::string& text, double grudge,
                        int level, const std::string& keywords) override {
    const std::lock_guard lock(_lock);
    // The key is random for each complaint, so it is kept apart from the call line, which tests
    // compare as fixed text.
    _keys.push_back(key);
    // std::to_string writes six decimals, so a grudge of 42.5 appears as 42.500000 in the expected
    // lines.
    return act("insert_complaint " + id + "|" + date + "|" + timestamp + "|" + text + "|" +
               std::to_string(grudge) + "|" + std::to_string(level) + "|" + keywords);
  }
  bool upsert_daily_mood(const std::string& id, const std::string& date, const std::string& summary,
                         double avg, double max, int count) override {
    const std::lock_guard lock(_lock);
    return act("upsert_daily_mood " + id + "|" + date + "|" + summary + "|" + std::to_string(avg) +
               "|" + std::to_string(max) + "|" + std::to_string(count));
  }
  bool delete_complaints(const std::string& id, const std::string& date) override {
    const std::lock_guard lock(_lock);
    return act("delete_complaints " + id + "|" + date);
  }
  bool last_call_unreached() override { return locked().unreached; }

  // Three kinds of failure can be set. A false result alone is a refusal, after which the call is
  // dropped; false with unreached set means no answer, after which it stays queued; throw_on makes
  // the named call throw, which also drops it.
  struct Behaviour {
    bool available = true;
    bool result = true;
    bool unreached = false;  // a false result means the server did not answer
    std::string throw_on;    // the call that throws, by name
  };
  // Changes the behaviour from the normal one (available, every call succeeds).
  void behave(const std::function<void(Behaviour&)>& change = [](Behaviour&) {}) {
    const std::lock_guard lock(_lock);
    // Starting again from the defaults keeps a setting of an earlier behave() from leaking into
    // this one.
    _behaviour = {};
    change(_behaviour);
  }
  // What was seen once `count` calls came (or after 10 s, for the test to fail on).
  Seen wait_for(std::size_t count) {
    // 1000 rounds of 10 ms make the 10 s. The calls come from another thread, so there is nothing
    // in the test's own flow to wait on.
    for (int i = 0; i < 1000; ++i) {
      {
        // The lock is released before the sleep; held across it, it would keep the outbox's thread
        // from making the very calls waited for.
        const std::lock_guard lock(_lock);
        // More calls than asked for are returned as well, so a surplus shows up in the test's
        // comparison. A count of 0 returns at once with what has come so far.
        if (_seen.calls.size() >= count) return _seen;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::lock_guard lock(_lock);
    return _seen;
  }
  std::vector<std::string> keys() {
    const std::lock_guard lock(_lock);
    return _keys;
  }
  // Clears calls and fields but not the keys, and leaves the behaviour as it was set.
  void forget() {
    const std::lock_guard lock(_lock);
    _seen = {};
  }

 private:
  // Takes the lock itself and returns a copy, so it must not be called where _lock is already
  // held: a std::mutex cannot be locked twice by one thread.
  Behaviour locked() {
    const std::lock_guard lock(_lock);
    return _behaviour;
  }
  // With _lock held.
  bool act(const std::string& call) {
    // The call is recorded before it can throw, so a test sees the attempt as well as its effect.
    _seen.calls.push_back(call);
    // The added space makes the whole name match and not just its beginning. With no name set the
    // prefix is a lone space, and call lines start with a name, so nothing throws.
    if (call.rfind(_behaviour.throw_on + " ", 0) == 0) throw std::runtime_error("mirror down");
    return _behaviour.result;
  }

  std::mutex _lock;
  Behaviour _behaviour;
  Seen _seen;
  std::vector<std::string> _keys;
};

class UserDBTest : public ::testing::Test {
 protected:
  // The defaults give nine o'clock sharp. With zero microseconds the stored timestamp has no
  // fraction, as in 2024-05-02T09:00:00.
  LocalDateTime at(int y, int m, int d, int hh = 9, int mm = 0, int us = 0) {
    return {y, m, d, hh, mm, 0, us};
  }
  // The clock is shared with the fixture, so clock->set() also moves the time of a database that
  // is already open. The fixed seed makes the random values the same on every run.
  std::unique_ptr<UserDB> open(const std::string& name = "vexling.db") {
    return std::make_unique<UserDB>(name, clock, std::make_shared<SeededRandom>(7));
  }
  // A second, independent connection for looking at the file itself.
  SQLite::Database raw(const std::string& name = "vexling.db") {
    // Opened without the create flag, so the file must exist already: a test calls open() before
    // it calls this.
    return SQLite::Database((data.path() / name).string(), SQLite::OPEN_READWRITE);
  }

  testing::TempDataDir data;
  std::shared_ptr<FixedClock> clock =
      std::make_shared<FixedClock>(LocalDateTime{2024, 5, 1, 9, 30, 0, 123456});
};

TEST_F(UserDBTest, FreshFileHasTheFullSchemaAndDefaults) {
  auto db = open();
  EXPECT_TRUE(std::filesystem::exists(data.path() / "vexling.db"));
  // Opening creates the tables but no user; the row comes with the first get_or_create_user().
  EXPECT_TRUE(db->get_user().empty());

  const std::string id = db->get_or_create_user();
  // The pattern is that of a random UUID: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(
      id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(db->get_or_create_user(), id);  // one user, created once

  const Record user = db->get_user();
  // The three health answers start at -1, which stands apart from the real answer 0. Value{} is an
  // SQL NULL: a position of 0 would be a real place on the screen, so an unset one needs its own
  // value.
  const Record expected{{"user_id", id},
                        {"phone", ""},
                        {"nickname", ""},
                        {"register_time", "2024-05-01T09:30:00.123456"},
                        {"last_complaint_time", ""},
                        {"total_complaints", std::int64_t{0}},
                        {"total_screenshots", std::int64_t{0}},
                        {"total_resets", std::int64_t{0}},
                        {"avg_daily_grudge", 0.0},
                        {"daily_summary", ""},
                        {"current_grudge", 0.0},
                        {"yesterday_max_grudge", 0.0},
                        {"consecutive_high_days", std::int64_t{0}},
                        {"created_at", "2024-05-01T09:30:00.123456"},
                        {"has_nodule", std::int64_t{-1}},
                        {"daily_complaint_frequency", std::int64_t{-1}},
                        {"stress_level", std::int64_t{-1}},
                        {"grudge_speed_multiplier", 1.0},
                        {"screenshot_dir", ""},
                        {"hotkey", "f1"},
                        {"is_onboarded", std::int64_t{0}},
                        {"consecutive_active_days", std::int64_t{0}},
                        {"last_active_date", ""},
                        {"pos_x", Value{}},
                        {"pos_y", Value{}},
                        {"remember_position", std::int64_t{1}},
                        {"auto_hide_fullscreen", std::int64_t{1}}};
  EXPECT_EQ(user.size(), 27u);
  EXPECT_EQ(user, expected);

  // The other two tables: their columns in order, and one summary row per user and day.
  auto conn = raw();
  // Writes each column as name, type and default, with "-" for no default. A text default keeps
  // its SQL quotes, so an empty one shows as ''.
  auto columns = [&](const std::string& table) {
    std::vector<std::string> out;
    SQLite::Statement q(conn, "PRAGMA table_info(" + table + ")");
    while (q.executeStep()) {
      out.push_back(
          q.getColumn("name").getString() + " " + q.getColumn("type").getString() + " " +
          (q.getColumn("dflt_value").isNull() ? "-" : q.getColumn("dflt_value").getString()) +
          (q.getColumn("notnull").getInt() ? " notnull" : ""));
    }
    return out;
  };
  EXPECT_THAT(columns("daily_mood"),
              ElementsAre("id INTEGER -", "user_id TEXT - notnull", "date TEXT - notnull",
                          "summary TEXT ''", "avg_grudge REAL 0.0", "max_grudge REAL 0.0",
                          "complaint_count INTEGER 0", "created_at TEXT ''", "keywords TEXT ''"));
  EXPECT_THAT(columns("complaint_log"),
              ElementsAre("id INTEGER -", "user_id TEXT - notnull", "date TEXT - notnull",
                          "timestamp TEXT - notnull", "text TEXT ''", "grudge REAL 0.0",
                          "level INTEGER 0", "keywords TEXT ''"));
  conn.exec("INSERT INTO daily_mood (user_id, date) VALUES ('u', '2024-05-01')");
  // The same user and day a second time breaks the unique constraint, which is what holds a day to
  // one summary row.
  EXPECT_THROW(conn.exec("INSERT INTO daily_mood (user_id, date) VALUES ('u', '2024-05-01')"),
               SQLite::Exception);
  // The write-ahead mode is stored in the file, so this separate connection sees it without
  // setting it.
  EXPECT_EQ(conn.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(UserDBTest, MigrationAddsMissingColumnsAndKeepsValues) {
  {
    // An earlier version: no hotkey, no streak columns, and a column whose case differs
    // from the list's, so that adding it fails and the following steps must still run.
    SQLite::Database old((data.path() / "old.db").string(),
                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // SQLite compares column names without regard to case, so SCREENSHOT_DIR already counts as
    // screenshot_dir and a second one is refused.
    old.exec(
        "CREATE TABLE user (user_id TEXT PRIMARY KEY, phone TEXT DEFAULT '', "
        "register_time TEXT NOT NULL, total_complaints INTEGER DEFAULT 0, "
        "SCREENSHOT_DIR TEXT DEFAULT '/keep', nickname TEXT DEFAULT '')");
    old.exec(
        "INSERT INTO user (user_id, phone, register_time, total_complaints, nickname) "
        "VALUES ('old-id', '555', '2023-01-01T08:00:00', 42, '老王')");
    // Summaries written before the keywords column existed.
    old.exec(
        "CREATE TABLE daily_mood (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, "
        "date TEXT NOT NULL, summary TEXT DEFAULT '', avg_grudge REAL DEFAULT 0.0, "
        "max_grudge REAL DEFAULT 0.0, complaint_count INTEGER DEFAULT 0, "
        "created_at TEXT DEFAULT '', UNIQUE(user_id, date))");
    old.exec(
        "INSERT INTO daily_mood (user_id, date, summary, avg_grudge, max_grudge, "
        "complaint_count) VALUES ('old-id', '2022-12-31', '旧的一天', 30.5, 60.0, 4)");
  }
  ::testing::internal::CaptureStderr();
  // The migration runs while the database is opened, so standard error is captured around this
  // call alone.
  auto db = open("old.db");
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The skipped step is said, with the database's reason.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_THAT(said, HasSubstr("user.screenshot_dir not added: duplicate column name")) << said;
  const std::vector<Record> history = db->get_daily_mood_history("old-id");
  ASSERT_EQ(history.size(), 1u);
  // SQLite adds a new column at the end of the table, after the ones the old file had.
  EXPECT_EQ(column_names(history[0]).back(), "keywords");
  // The fallback "absent" would come back if the column were missing, so this tells a missing
  // column from an empty text.
  EXPECT_EQ(history[0].text("keywords", "absent"), "");
  EXPECT_EQ(history[0].text("summary"), "旧的一天");
  EXPECT_EQ(history[0].integer("complaint_count"), 4);
  const Record user = db->get_user();
  // The six old columns keep their places and the added ones follow in the order of the
  // migration's list. SCREENSHOT_DIR keeps its spelling and its value.
  EXPECT_THAT(column_names(user),
              ElementsAre("user_id", "phone", "register_time", "total_complaints", "SCREENSHOT_DIR",
                          "nickname", "has_nodule", "daily_complaint_frequency", "stress_level",
                          "grudge_speed_multiplier", "hotkey", "is_onboarded",
                          "consecutive_active_days", "last_active_date", "pos_x", "pos_y",
                          "remember_position", "auto_hide_fullscreen"));
  EXPECT_EQ(user.text("user_id"), "old-id");
  EXPECT_EQ(user.text("phone"), "555");
  EXPECT_EQ(user.integer("total_complaints"), 42);
  EXPECT_EQ(user.text("nickname"), "老王");
  EXPECT_EQ(user.text("SCREENSHOT_DIR"), "/keep");
  EXPECT_EQ(user.text("hotkey"), "f1");
  EXPECT_EQ(user.integer("has_nodule"), -1);
  EXPECT_EQ(user.real("grudge_speed_multiplier"), 1.0);
  EXPECT_EQ(user.integer("consecutive_active_days"), 0);
  EXPECT_EQ(user.text("last_active_date"), "");
  // No position until one is stored; both display options on.
  EXPECT_EQ(*user.find("pos_x"), Value{});
  EXPECT_EQ(*user.find("pos_y"), Value{});
  EXPECT_EQ(user.integer("remember_position"), 1);
  EXPECT_EQ(user.integer("auto_hide_fullscreen"), 1);
  // The old row is taken over as the user; a new id here would cut the user off from the history
  // stored under "old-id".
  EXPECT_EQ(db->get_or_create_user(), "old-id");
}

TEST_F(UserDBTest, OnboardingStoresAnswersAndMultiplier) {
  struct Case {
    int nodule, freq, stress;
    double multiplier;
  };
  // -1 stands for a question left open. It is stored as it is and still leads to a multiplier, as
  // in {2, -1, -1}, which gives 1.1.
  const Case cases[] = {{1, 1, 4, 1.6},   {0, 4, 1, 0.8},  {2, 2, 2, 1.0},
                        {2, -1, -1, 1.1}, {1, -1, 3, 1.6}, {0, 3, 2, 1.0}};
  auto db = open();
  const std::string id = db->get_or_create_user();
  EXPECT_FALSE(db->is_onboarded(id));
  // The cases run on one user, so each must fully replace the answers and the multiplier of the
  // one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "answers " << c.nodule << ", " << c.freq << ", " << c.stress);
    db->update_onboarding(id, c.nodule, c.freq, c.stress);
    const Record user = db->get_user();
    EXPECT_DOUBLE_EQ(user.real("grudge_speed_multiplier"), c.multiplier);
    EXPECT_DOUBLE_EQ(db->get_grudge_multiplier(id), c.multiplier);
    EXPECT_EQ(user.integer("has_nodule"), c.nodule);
    EXPECT_EQ(user.integer("daily_complaint_frequency"), c.freq);
    EXPECT_EQ(user.integer("stress_level"), c.stress);
    EXPECT_TRUE(db->is_onboarded(id));
  }
  // A stored multiplier of 0.0 would stop grudge from growing, so it is read as 1.0. Clearing
  // is_onboarded as well lets the next call show that update_health_profile() sets it again.
  raw().exec("UPDATE user SET grudge_speed_multiplier = 0.0, is_onboarded = 0");
  EXPECT_EQ(db->get_grudge_multiplier(id), 1.0);
  db->update_health_profile(id, 1, 1, 4);
  EXPECT_DOUBLE_EQ(db->get_grudge_multiplier(id), 1.6);
  EXPECT_TRUE(db->is_onboarded(id));
  // An unknown id gives the neutral multiplier rather than an error.
  EXPECT_EQ(db->get_grudge_multiplier("nobody"), 1.0);
  EXPECT_FALSE(db->is_onboarded("nobody"));
}

TEST_F(UserDBTest, SettersAndCountersChangeOnlyTheirColumns) {
  auto db = open();
  const std::string id = db->get_or_create_user();
  db->update_user_info(id, "小明", "13800000000");
  // An absent value leaves its column alone, while the empty string two lines down is a real value
  // and clears the nickname. The phone is not passed there and stays.
  db->update_user_info(id, std::nullopt, std::nullopt);
  EXPECT_EQ(db->get_user().text("nickname"), "小明");
  db->update_user_info(id, "");
  EXPECT_EQ(db->get_user().text("nickname"), "");
  EXPECT_EQ(db->get_user().text("phone"), "13800000000");

  db->update_screenshot_dir(id, "/home/x/截图");
  db->update_hotkey(id, "f8");
  db->update_screenshot(id);
  db->update_screenshot(id);
  // This sets current_grudge to 55.5 so that the reset after it has something to clear. The reset
  // puts the grudge back to 0 but leaves the number of complaints at 1.
  db->update_complaint(id, "烦", 55.5, 60, {"烦"});
  db->update_reset(id);
  const Record user = db->get_user();
  EXPECT_EQ(user.text("screenshot_dir"), "/home/x/截图");
  EXPECT_EQ(user.text("hotkey"), "f8");
  EXPECT_EQ(user.integer("total_screenshots"), 2);
  EXPECT_EQ(user.integer("total_resets"), 1);
  EXPECT_EQ(user.real("current_grudge"), 0.0);
  EXPECT_EQ(user.integer("total_complaints"), 1);

  // A negative coordinate is a real place, such as a screen to the left of the main one, and must
  // not be taken for "not set".
  db->update_position(id, -150, 2300);
  db->update_display_options(id, false, true);
  const Record moved = db->get_user();
  EXPECT_EQ(moved.integer("pos_x"), -150);
  EXPECT_EQ(moved.integer("pos_y"), 2300);
  EXPECT_EQ(moved.integer("remember_position"), 0);
  EXPECT_EQ(moved.integer("auto_hide_fullscreen"), 1);
  // Both options are turned round, so neither result can come from a default or from the two
  // columns being swapped.
  db->update_display_options(id, true, false);
  EXPECT_EQ(db->get_user().integer("remember_position"), 1);
  EXPECT_EQ(db->get_user().integer("auto_hide_fullscreen"), 0);
  EXPECT_EQ(db->get_user().integer("pos_x"), -150);
}

TEST_F(UserDBTest, ComplaintTextsRoundTripExactly) {
  auto db = open();
  const std::string id = db->get_or_create_user();
  // Texts that break careless SQL or text handling: quotes, a statement hidden in a complaint,
  // emoji, line ends, bytes that are not UTF-8, and one text of more than a megabyte. Each must
  // come back byte for byte.
  const std::string texts[] = {
      "他说\"别'急'\"",
      "'); DROP TABLE user; --",
      "累😀💢 emoji",
      "line1\nline2\r\n\tend",
      std::string("nul\0inside\x01\x1f", 14),
      "bad \xff\xfe utf8",
      std::string(1 << 20, 'x') + "尾",
  };
  for (const std::string& t : texts) db->update_complaint(id, t, 10.0, 10, {"加班", "背锅"});
  db->update_complaint(id, "", 12.5, 10, {});
  db->close();  // read back through a new connection

  const auto rows = db->get_today_complaints(id);
  // The clock stands still, so the rows share one timestamp, and the loop below relies on such
  // ties coming back in the order they were written.
  ASSERT_EQ(rows.size(), std::size(texts) + 1);
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(rows[i].text("text"), texts[i]) << i;
    // The keyword list is stored in one text column, joined with commas; an empty list is stored
    // as an empty text.
    EXPECT_EQ(rows[i].text("keywords"), "加班,背锅");
  }
  EXPECT_EQ(rows.back().text("keywords"), "");
  EXPECT_THAT(column_names(rows.back()), ElementsAre("id", "user_id", "date", "timestamp", "text",
                                                     "grudge", "level", "keywords"));
  EXPECT_EQ(rows.back().text("date"), "2024-05-01");
  EXPECT_EQ(rows.back().text("timestamp"), "2024-05-01T09:30:00.123456");
  const Record user = db->get_user();
  EXPECT_EQ(user.integer("total_complaints"), static_cast<std::int64_t>(std::size(texts) + 1));
  // The current grudge is that of the last complaint, 12.5, not a sum or a maximum.
  EXPECT_EQ(user.real("current_grudge"), 12.5);
  EXPECT_EQ(user.text("last_complaint_time"), "2024-05-01T09:30:00.123456");
}

TEST_F(UserDBTest, ComplaintsAreReadByDayInTimestampOrder) {
  auto db = open();
  const std::string id = db->get_or_create_user();
  // The evening complaint is written before the morning one, so rows that came back in order of
  // insertion would fail the check below.
  clock->set(at(2024, 5, 1, 18));
  db->update_complaint(id, "晚", 30, 30, {});
  clock->set(at(2024, 5, 1, 8));
  db->update_complaint(id, "早", 20, 20, {});
  clock->set(at(2024, 5, 2, 8));
  db->update_complaint(id, "次日", 40, 40, {});

  std::vector<std::string> texts;
  for (const Record& r : db->get_today_complaints(id, Date{2024, 5, 1})) {
    texts.push_back(r.text("text"));
  }
  EXPECT_THAT(texts, ElementsAre("早", "晚"));
  EXPECT_EQ(db->get_today_complaints(id).size(), 1u);  // today is 05-02
  EXPECT_TRUE(db->get_today_complaints("other", Date{2024, 5, 1}).empty());
}

TEST_F(UserDBTest, DailySummaryStoresFiguresAndDropsOnlyThatDay) {
  auto db = open();
  const std::string id = db->get_or_create_user();
  clock->set(at(2024, 5, 1));
  // Twelve distinct words: the row keeps the ten most frequent, ties in order of first use.
  db->update_complaint(id, "x", 20.0, 10, {"甲", "乙", "丙", "丁", "戊", "己"});
  db->update_complaint(id, "x", 70.0, 10, {"庚", "辛", "壬", "癸", "子", "丑"});
  // 丑 now has 3 uses and 子 has 2, which puts them first. The ten others have one use each, and
  // eight of them fit, so 壬 and 癸 fall off the end.
  db->update_complaint(id, "x", 30.0, 10, {"丑", "子", "丑"});
  clock->set(at(2024, 5, 2));
  db->update_complaint(id, "next day", 5, 10, {});

  // The clock already stands on the next day while the day to sum up is passed in. Figures come
  // from that day's rows, (20 + 70 + 30) / 3 = 40 with a peak of 70, but created_at comes from the
  // clock.
  db->daily_summarize(id, "怒气冲冲的一天", Date{2024, 5, 1});
  const Record mood = db->get_daily_mood(id, {2024, 5, 1});
  EXPECT_EQ(mood.text("summary"), "怒气冲冲的一天");
  EXPECT_DOUBLE_EQ(mood.real("avg_grudge"), 40.0);
  EXPECT_EQ(mood.real("max_grudge"), 70.0);
  EXPECT_EQ(mood.integer("complaint_count"), 3);
  EXPECT_EQ(mood.text("created_at"), "2024-05-02T09:00:00");
  EXPECT_EQ(mood.text("keywords"), "丑,子,甲,乙,丙,丁,戊,己,庚,辛");
  // The summary takes the place of the day's complaint rows, which are deleted; the rows of the
  // next day must stay.
  EXPECT_TRUE(db->get_today_complaints(id, Date{2024, 5, 1}).empty());
  EXPECT_EQ(db->get_today_complaints(id).size(), 1u);

  Record user = db->get_user();
  EXPECT_EQ(user.text("daily_summary"), "怒气冲冲的一天");
  EXPECT_DOUBLE_EQ(user.real("avg_daily_grudge"), 40.0);
  EXPECT_EQ(user.real("yesterday_max_grudge"), 70.0);
  // A peak of exactly 70 counts as a high day: it starts the run and leaves a grudge of 10 for the
  // next day.
  EXPECT_EQ(user.integer("consecutive_high_days"), 1);
  EXPECT_EQ(db->get_inherited_grudge(id), 10.0);

  // A day without complaint rows writes nothing, not even the run.
  db->daily_summarize(id, "none", Date{2024, 4, 1});
  EXPECT_TRUE(db->get_daily_mood(id, {2024, 4, 1}).empty());
  // The whole record is compared, so a change to a column nobody thought of would be noticed too.
  EXPECT_EQ(db->get_user(), user);

  db->daily_summarize(id, "平静", std::nullopt);  // today: 05-02, peak 5
  user = db->get_user();
  // The peak of 5 ends the run and overwrites yesterday_max_grudge, so nothing is inherited any
  // more.
  EXPECT_EQ(user.integer("consecutive_high_days"), 0);
  EXPECT_EQ(db->get_inherited_grudge(id), 0.0);
  EXPECT_EQ(db->get_inherited_grudge("nobody"), 0.0);

  std::vector<std::string> dates;
  for (const Record& r : db->get_daily_mood_history(id)) dates.push_back(r.text("date"));
  // The history comes newest first, so a limit of 1 returns the latest day.
  EXPECT_THAT(dates, ElementsAre("2024-05-02", "2024-05-01"));
  EXPECT_EQ(db->get_daily_mood_history(id, 1).size(), 1u);
}

TEST_F(UserDBTest, HighDayBoundaryAndRun) {
  struct Case {
    double peak;
    double inherited;
    std::int64_t run;
  };
  // The bound lies at 70.0 itself, and 69.9 breaks the run. The inherited grudge is a fixed 10,
  // the same for a peak of 70 as for one of 100.
  const Case days[] = {{70.0, 10.0, 1}, {85.0, 10.0, 2}, {69.9, 0.0, 0}, {100.0, 10.0, 1}};
  auto db = open();
  const std::string id = db->get_or_create_user();
  int day = 1;
  for (const Case& c : days) {
    // Each case takes the day after the one before it, so the run is carried from case to case and
    // their order matters.
    clock->set(at(2024, 6, day++));
    db->update_complaint(id, "x", c.peak, 70, {});
    db->daily_summarize(id, "s");
    EXPECT_EQ(db->get_inherited_grudge(id), c.inherited) << c.peak;
    EXPECT_EQ(db->get_user().integer("consecutive_high_days"), c.run) << c.peak;
  }
}

TEST_F(UserDBTest, SecondSummaryOfADayMergesWithTheFirst) {
  auto db = open();
  const std::string id = db->get_or_create_user();
  // Starting from 3 shows that the first summary adds a day to an existing run, and later that the
  // second summary of the same day does not add another.
  raw().exec("UPDATE user SET consecutive_high_days = 3");
  db->update_complaint(id, "早上", 70.0, 70, {"开会", "加班"});
  db->update_complaint(id, "早上", 50.0, 70, {"加班"});
  db->daily_summarize(id, "first");
  // 加班 was used twice and so comes first, though 开会 was said before it. The order matters, because
  // the stored row keeps the words without their counts.
  EXPECT_EQ(db->get_daily_mood(id, {2024, 5, 1}).text("keywords"), "加班,开会");
  EXPECT_EQ(db->get_user().integer("consecutive_high_days"), 4);

  // Restart on the same day: a calmer afternoon must not wipe out the morning's peak.
  clock->set(at(2024, 5, 1, 17));
  // Across the afternoon 背锅 is used three times, 甩锅 and 开会 once each. With the morning's two words
  // counted once, 背锅 has 3, 开会 2, and 加班 and 甩锅 1 each.
  db->update_complaint(id, "下午", 10.0, 20, {"背锅", "甩锅"});
  db->update_complaint(id, "下午", 20.0, 20, {"背锅", "开会"});
  db->update_complaint(id, "下午", 30.0, 20, {});
  db->update_complaint(id, "下午", 40.0, 20, {"背锅"});
  db->daily_summarize(id, "second");

  const Record mood = db->get_daily_mood(id, {2024, 5, 1});
  EXPECT_EQ(mood.text("summary"), "second");
  EXPECT_EQ(mood.integer("complaint_count"), 6);
  // The average is weighted by the number of complaints. The morning's rows are gone, but its
  // average of 60 over 2 complaints gives back 120; with the afternoon's 100 that makes 220 over
  // 6. The mean of the two averages, 60 and 25, would be wrong.
  EXPECT_DOUBLE_EQ(mood.real("avg_grudge"), 220.0 / 6);
  EXPECT_EQ(mood.real("max_grudge"), 70.0);
  // The morning's words (each counted once) ahead of the afternoon's on equal counts.
  EXPECT_EQ(mood.text("keywords"), "背锅,开会,加班,甩锅");
  const Record user = db->get_user();
  EXPECT_DOUBLE_EQ(user.real("avg_daily_grudge"), 220.0 / 6);
  // The afternoon peaked at 40, so the inherited grudge of 10 depends on the morning's peak being
  // kept.
  EXPECT_EQ(user.real("yesterday_max_grudge"), 70.0);
  EXPECT_EQ(user.integer("consecutive_high_days"), 4);  // the day counts once
  EXPECT_EQ(db->get_inherited_grudge(id), 10.0);
  EXPECT_EQ(db->get_daily_mood_history(id).size(), 1u);
}

TEST_F(UserDBTest, ActiveDayStreak) {
  struct Case {
    const char* stored_date;
    int stored_streak;
    Date today;
    int update_result;
    int display_before;  // get_consecutive_active_days before the update
  };
  const Case cases[] = {
      {"", 0, {2024, 5, 1}, 1, 0},            // first start ever
      {"2024-04-30", 4, {2024, 5, 1}, 5, 4},  // yesterday: grows
      {"2024-05-01", 5, {2024, 5, 1}, 5, 5},  // same day: unchanged
      {"2024-04-28", 6, {2024, 5, 1}, 1, 0},  // gap of three days: restarts
      {"2024-04-29", 6, {2024, 5, 1}, 1, 0},  // gap of two days
      {"2024-05-09", 3, {2024, 5, 1}, 3, 3},  // a date after today keeps the streak
      {"yesterday", 9, {2024, 5, 1}, 1, 0},   // unparsable text
      {"2024-02-30", 9, {2024, 3, 1}, 1, 0},  // not a calendar date
      {"2024-02-29", 2, {2024, 3, 1}, 3, 2},  // across a leap day
  };
  auto db = open();
  const std::string id = db->get_or_create_user();
  for (const Case& c : cases) {
    {
      // The connection lives in its own block, so it is closed before the database under test
      // reads and writes the same row.
      auto conn = raw();
      SQLite::Statement s(conn,
                          "UPDATE user SET last_active_date = ?, consecutive_active_days = ?");
      s.bind(1, c.stored_date);
      s.bind(2, c.stored_streak);
      s.exec();
    }
    SCOPED_TRACE(::testing::Message() << "stored " << c.stored_date << " (" << c.stored_streak
                                      << " days), today " << iso_date(c.today));
    clock->set({c.today.year, c.today.month, c.today.day, 8, 0, 0, 0});
    // The number to show is worked out from the stored date and today without writing anything.
    // After a gap it is 0 while the column still holds the old streak, as with 6 days stored on
    // 2024-04-28.
    EXPECT_EQ(db->get_consecutive_active_days(id), c.display_before);
    EXPECT_EQ(db->get_user().integer("consecutive_active_days"), c.stored_streak);
    // Starting the program today makes today an active day, so a broken streak restarts at 1 and
    // not at 0.
    EXPECT_EQ(db->update_daily_active(id), c.update_result);
    const Record user = db->get_user();
    EXPECT_EQ(user.text("last_active_date"), iso_date(c.today));
    EXPECT_EQ(user.integer("consecutive_active_days"), c.update_result);
    EXPECT_EQ(db->get_consecutive_active_days(id), c.update_result);
  }
  // Old or edited files can hold NULL here; it must be read as no date and no streak.
  raw().exec("UPDATE user SET last_active_date = NULL, consecutive_active_days = NULL");
  EXPECT_EQ(db->get_consecutive_active_days(id), 0);
  EXPECT_EQ(db->update_daily_active(id), 1);
  // An unknown user has no row to update, and the result is 0 rather than the 1 of a first day.
  EXPECT_EQ(db->update_daily_active("nobody"), 0);
  EXPECT_EQ(db->get_consecutive_active_days("nobody"), 0);
}

TEST_F(UserDBTest, CloseThenReopenOnNextOperation) {
  auto db = open();
  const std::string id = db->get_or_create_user();
  db->close();
  // A second close has nothing left to close and must do no harm.
  db->close();
  // Operations open the file again by themselves, so a caller needs no reopen step after close().
  db->update_complaint(id, "after close", 1, 0, {});
  EXPECT_EQ(db->get_user().integer("total_complaints"), 1);
  db.reset();
  EXPECT_EQ(open()->get_user().integer("total_complaints"), 1);
}

// The try does not wait for a lock another connection holds (the holder lets go a moment
// later, which a waiting call would see), and the operations after it wait as before.
TEST_F(UserDBTest, ATryAtABusyDatabaseDoesNotWaitAndLaterOperationsStillDo) {
  auto db = open();
  const std::string id = db->get_or_create_user();
  const auto rows = [&] { return db->get_today_complaints(id).size(); };
  const auto held_for_a_moment = [&] {
    // The connection is shared with the thread because it has to outlive this function: the lock
    // is taken here but released over there.
    auto holder = std::make_shared<SQLite::Database>(raw());
    // Takes the write lock at once, on the calling thread, so the lock is held for certain before
    // the function returns. A plain BEGIN would wait for the first write to take it.
    holder->exec("BEGIN IMMEDIATE");
    return std::thread([holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      holder->exec("COMMIT");
    });
  };

  std::thread releaser = held_for_a_moment();
  // Gives up at once and says so with false. The complaint is not stored for later: there are
  // still no rows after the lock is free.
  EXPECT_FALSE(db->try_update_complaint(id, "忙", 10, 10, {"烦"}));
  releaser.join();
  EXPECT_EQ(rows(), 0u);

  // The first thread was joined above, which this assignment needs: assigning to a std::thread
  // that is still joinable ends the program.
  releaser = held_for_a_moment();
  db->update_complaint(id, "等一下", 10, 10, {"烦"});  // waits for the lock
  releaser.join();
  EXPECT_EQ(rows(), 1u);
  // With the lock free the same call succeeds, so the earlier false came from the lock. The total
  // of 2 below shows that the refused complaint was not counted either.
  EXPECT_TRUE(db->try_update_complaint(id, "空了", 10, 10, {"烦"}));
  EXPECT_EQ(rows(), 2u);
  EXPECT_EQ(db->get_user().integer("total_complaints"), 2);
}

TEST_F(UserDBTest, UnusableFilesFailNamingThemAndStayUntouched) {
  const std::string garbage = "this is not a database, just some text\n" + std::string(5000, 'z');
  { std::ofstream(data.path() / "text.db", std::ios::binary) << garbage; }

  // A real database whose second page has a broken header.
  {
    SQLite::Database d((data.path() / "damaged.db").string(),
                       SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    d.exec("CREATE TABLE t (x TEXT)");
    // Two hundred rows of 200 characters fill many pages, so the table's data lies beyond the
    // first page and the file has a second one to damage.
    for (int i = 0; i < 200; ++i) d.exec("INSERT INTO t VALUES (hex(randomblob(100)))");
  }
  {
    std::fstream f(data.path() / "damaged.db", std::ios::in | std::ios::out | std::ios::binary);
    // The first page and its file header stay intact, so the file still passes for a database at a
    // first look and the damage is found just by reading further.
    f.seekp(4096);
    f << std::string(64, '\xff');
  }
  // Read after the damage is done, so the comparison below shows what the failed open changed, not
  // what the test did.
  const std::string damaged = read_bytes(data.path() / "damaged.db");

  for (const auto& [name, bytes] :
       {std::pair{"text.db", garbage}, std::pair{"damaged.db", damaged}}) {
    SCOPED_TRACE(name);
    try {
      open(name);
      ADD_FAILURE() << name << " was accepted";
    } catch (const std::runtime_error& e) {
      // The full path must be in the message: the user needs to know which file to look at.
      EXPECT_THAT(e.what(), HasSubstr((data.path() / name).string()));
    }
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw bytes.
    EXPECT_TRUE(read_bytes(data.path() / name) == bytes) << name << " was changed";
  }
}

// Every file in the folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> snapshot(
    const std::filesystem::path& folder) {
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = {read_bytes(entry.path()),
                                               std::filesystem::last_write_time(entry.path())};
  }
  return files;
}

TEST_F(UserDBTest, ReadOnlyOpenChangesNothingAndSeesARunningProgramsCommits) {
  const auto file = data.path() / "vexling.db";
  std::string id;
  {
    auto db = open();
    id = db->get_or_create_user();
    db->update_complaint(id, "x", 40.0, 40, {"加班"});
    db->daily_summarize(id, "s");
  }
  const auto before = snapshot(data.path());
  // When its last connection closes, SQLite moves the write-ahead log into the database and
  // removes the files beside it, so the database is alone in the folder.
  ASSERT_EQ(before.size(), 1u);  // the program closed: no log beside the file
  {
    // The read-only form takes the path of the file itself and not a name inside the data folder.
    UserDB reader(UserDB::ReadOnly{}, file, clock);
    EXPECT_EQ(reader.get_user().text("user_id"), id);
    EXPECT_EQ(reader.get_daily_mood_history(id).size(), 1u);
    // The refused write also belongs to what must leave the folder unchanged; the comparison after
    // the block covers it.
    EXPECT_ANY_THROW(reader.update_hotkey(id, "f5"));
  }
  // Names, bytes and times must all match, so a log file left behind would fail this as much as a
  // changed database would.
  EXPECT_EQ(snapshot(data.path()), before);

  // While the program runs, its latest summary is still in the write-ahead log.
  auto running = open();
  clock->set(at(2024, 5, 2));
  running->update_complaint(id, "y", 80.0, 80, {});
  running->daily_summarize(id, "s2");
  // The second summary is seen although the program still has the file open, so a read-only open
  // must take the log into account and not just the main file.
  UserDB reader(UserDB::ReadOnly{}, file, clock);
  EXPECT_EQ(reader.get_daily_mood_history(id).size(), 2u);

  EXPECT_THROW(UserDB(UserDB::ReadOnly{}, data.path() / "missing.db"), std::runtime_error);
  // A read-only open must not leave an empty database behind, which a later start could take for a
  // real one.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "missing.db"));
}

TEST(UserDBFolder, UnusableDataFolderFailsNamingIt) {
  testing::TempDir dir;
  { std::ofstream(dir.path() / "plain-file") << "x"; }
  // A folder cannot be created below a plain file, so this fails whatever rights the test runs
  // with.
  const auto folder = dir.path() / "plain-file" / "vexling";
  testing::ScopedEnv env("VEXLING_DATA_DIR", folder.string());
  try {
    UserDB db;
    ADD_FAILURE() << "a data folder under a file was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr(folder.string()));
  }

  // The database name taken by a folder.
  testing::ScopedEnv env2("VEXLING_DATA_DIR", dir.path().string());
  // A folder stands where the database file belongs: the data folder is usable this time, but
  // opening the database is not possible.
  std::filesystem::create_directory(dir.path() / "vexling.db");
  EXPECT_THROW(UserDB db, std::runtime_error);
}

class UserDBMirrorTest : public UserDBTest {
 protected:
  // The user is created before a mirror is set, so creation queues nothing, and the first call a
  // test sees is the full row that set_mysql() sends.
  void SetUp() override {
    db = open();
    id = db->get_or_create_user();
  }
  // Counts through a connection of its own, so it shows what is committed in the file. While the
  // outbox's thread is sending, the number can change at any moment.
  std::int64_t queued() {
    return raw().execAndGet("SELECT COUNT(*) FROM mirror_outbox").getInt64();
  }
  // Declared in the derived fixture, so the database is closed before the base class removes its
  // temporary folder.
  std::unique_ptr<UserDB> db;
  std::string id;
  std::shared_ptr<RecordingMirror> mirror = std::make_shared<RecordingMirror>();
};

TEST_F(UserDBMirrorTest, FullRowSyncSendsEveryNonNullColumnButTheId) {
  raw().exec("UPDATE user SET phone = NULL");
  db->set_mysql(mirror);
  const auto synced = mirror->wait_for(1);
  ASSERT_THAT(synced.calls, ElementsAre("upsert_user " + id));
  const Record& sent = synced.user_fields.front();
  // The 27 columns less user_id, which goes as the id argument, and less phone, pos_x and pos_y,
  // which are NULL here.
  EXPECT_EQ(sent.size(), 23u);  // the position is NULL until stored
  EXPECT_FALSE(sent.contains("user_id"));
  EXPECT_FALSE(sent.contains("phone"));
  EXPECT_EQ(sent.text("hotkey"), "f1");
  EXPECT_EQ(sent.text("nickname"), "");  // empty texts and zeros are sent
  // The fallback of -5 shows that the zero was really sent and is not what a missing column would
  // give.
  EXPECT_EQ(sent.integer("total_complaints", -5), 0);
  EXPECT_EQ(sent.real("grudge_speed_multiplier"), 1.0);

  // Every settings and counter operation syncs the whole row as it was committed.
  db->update_onboarding(id, 1, 1, 4);
  db->update_health_profile(id, 1, 1, 4);
  db->update_user_info(id);
  db->update_screenshot_dir(id, "/x");
  db->update_hotkey(id, "f2");
  db->update_screenshot(id);
  db->update_reset(id);
  clock->set(at(2024, 5, 2));
  db->update_daily_active(id);
  db->update_daily_active(id);  // same day: writes nothing, syncs nothing
  // The mirror has no columns for where the pet was left or how it shows.
  db->update_position(id, 10, 20);
  db->update_display_options(id, false, false);
  // One row from set_mysql(), seven from the settings and counters, and one from the first
  // update_daily_active() make nine.
  const auto seen = mirror->wait_for(9);
  EXPECT_EQ(seen.calls.size(), 9u);
  // The fifth row belongs to update_screenshot_dir(). Its hotkey is still f1 although f2 may be
  // stored by the time it is sent: the values are fixed when the call is queued.
  EXPECT_EQ(seen.user_fields[4].text("screenshot_dir"), "/x");
  EXPECT_EQ(seen.user_fields[4].text("hotkey"), "f1");
  EXPECT_EQ(seen.user_fields.back().text("hotkey"), "f2");
  EXPECT_EQ(seen.user_fields.back().text("last_active_date"), "2024-05-02");
  db->close();
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(mirror->wait_for(0).calls.size(), 9u);  // everything queued was sent, nothing more
}

TEST_F(UserDBMirrorTest, ComplaintAndDailyMoodHooksSendTheirFigures) {
  db->set_mysql(mirror);
  // The first full row must have arrived before it is forgotten; otherwise it could come late and
  // be counted among the calls checked below.
  mirror->wait_for(1);
  mirror->forget();
  mirror->behave(
      [](auto& b) { b.result = false; });  // a refused call is dropped; the next one goes on
  db->update_complaint(id, "烦死了", 42.5, 40, {"烦", "加班"});
  auto seen = mirror->wait_for(2);
  EXPECT_THAT(seen.calls,
              ElementsAre("insert_complaint " + id +
                              "|2024-05-01|2024-05-01T09:30:00.123456|烦死了|42.500000|40|烦,加班",
                          "upsert_user " + id));
  // A complaint sends the two columns it sets and not its new total of complaints; the totals
  // reach the mirror with the next full row.
  EXPECT_EQ(seen.user_fields.back(), (Record{{"last_complaint_time", "2024-05-01T09:30:00.123456"},
                                             {"current_grudge", 42.5}}));

  mirror->forget();
  // The mirror gets the summary before its complaints are deleted, so a stop between the two calls
  // leaves it with too much rather than with neither.
  db->daily_summarize(id, "有些不爽的一天");
  seen = mirror->wait_for(3);
  EXPECT_THAT(
      seen.calls,
      ElementsAre("upsert_daily_mood " + id + "|2024-05-01|有些不爽的一天|42.500000|42.500000|1",
                  "delete_complaints " + id + "|2024-05-01", "upsert_user " + id));
  EXPECT_EQ(seen.user_fields.back(), (Record{{"daily_summary", "有些不爽的一天"},
                                             {"avg_daily_grudge", 42.5},
                                             {"yesterday_max_grudge", 42.5}}));
  db->daily_summarize(id, "again");  // nothing left to summarise: nothing queued
  db->close();
  EXPECT_EQ(mirror->wait_for(0).calls.size(), 3u);
  EXPECT_EQ(queued(), 0);
}

TEST_F(UserDBMirrorTest, EachComplaintCarriesAKeyOfItsOwn) {
  db->set_mysql(mirror);
  db->update_complaint(id, "一", 10, 10, {});
  db->update_complaint(id, "一", 10, 10, {});  // the same text twice is two complaints
  // One full row from set_mysql() and two calls for each complaint make five.
  mirror->wait_for(5);
  const auto keys = mirror->keys();
  ASSERT_EQ(keys.size(), 2u);
  // The key is what tells a repeated complaint from one call sent twice, as time, text and figures
  // are equal here.
  EXPECT_NE(keys[0], keys[1]);
  EXPECT_TRUE(std::regex_match(keys[0], std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                   "[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST_F(UserDBMirrorTest, CreationUpsertSendsTheTwoTimestamps) {
  // The database is closed before its file is removed; an open connection would keep the old file
  // in use.
  db.reset();
  std::filesystem::remove(data.path() / "vexling.db");
  db = open();
  db->set_mysql(mirror);  // empty table: nothing to sync yet
  const std::string fresh = db->get_or_create_user();
  const auto seen = mirror->wait_for(1);
  EXPECT_THAT(seen.calls, ElementsAre("upsert_user " + fresh));
  // Creation sends the two timestamps and leaves the other columns to their defaults in the
  // mirror.
  EXPECT_EQ(seen.user_fields.back(), (Record{{"register_time", "2024-05-01T09:30:00.123456"},
                                             {"created_at", "2024-05-01T09:30:00.123456"}}));
}

TEST_F(UserDBMirrorTest, WhatAnUnavailableMirrorMissedIsSentInOrderByTheNextStart) {
  mirror->behave([](auto& b) { b.available = false; });
  db->set_mysql(mirror);
  db->update_complaint(id, "a", 80, 80, {});
  db->daily_summarize(id, "s");
  // Closing must end although the queue cannot be emptied; the queue is kept in the database file,
  // so it outlives the object.
  db->close();
  EXPECT_TRUE(mirror->wait_for(0).calls.empty());
  EXPECT_EQ(queued(), 6);  // the row, the complaint's two calls, the summary's three
  EXPECT_EQ(db->get_user().integer("total_complaints"), 1);  // the local writes stand

  db.reset();
  mirror->behave();
  db = open();
  db->set_mysql(mirror);
  // Six calls left from the last run and the full row of this start make seven.
  const auto seen = mirror->wait_for(7);
  EXPECT_THAT(seen.calls,
              ElementsAre("upsert_user " + id, ::testing::StartsWith("insert_complaint " + id),
                          "upsert_user " + id, ::testing::StartsWith("upsert_daily_mood " + id),
                          "delete_complaints " + id + "|2024-05-01", "upsert_user " + id,
                          "upsert_user " + id));
  // The last is this start's full row, after all that was left.
  EXPECT_EQ(seen.user_fields.back().text("daily_summary"), "s");
  // Closing lets the outbox finish, including the removal of the last call it sent, so the count
  // after it is final.
  db->close();
  EXPECT_EQ(queued(), 0);
}

TEST_F(UserDBMirrorTest, UnansweredCallsStayQueuedAndThrowingOnesAreDropped) {
  db->set_mysql(mirror);
  mirror->wait_for(1);
  mirror->forget();
  // The result is false in both kinds of failure; unreached is what makes the outbox keep the call
  // instead of dropping it.
  mirror->behave([](auto& b) {
    b.result = false;
    b.unreached = true;
  });
  db->update_hotkey(id, "f3");
  EXPECT_EQ(mirror->wait_for(1).calls.size(), 1u);
  EXPECT_EQ(queued(), 1);  // not answered: still there, and tried again after a pause
  mirror->behave();
  // The same call arrives a second time with no new operation: the first attempt failed and the
  // outbox repeated it by itself.
  EXPECT_EQ(mirror->wait_for(2).calls, (std::vector<std::string>(2, "upsert_user " + id)));

  mirror->forget();
  // Just the complaint call throws, so the upsert_user after it shows that one bad call does not
  // hold up the queue.
  mirror->behave([](auto& b) { b.throw_on = "insert_complaint"; });
  // The mirror throws on the outbox's thread, so the error must not reach the caller, whose own
  // write has succeeded.
  EXPECT_NO_THROW(db->update_complaint(id, "b", 75, 80, {}));
  EXPECT_THAT(mirror->wait_for(2).calls,
              ElementsAre(::testing::StartsWith("insert_complaint"), "upsert_user " + id));
  EXPECT_EQ(db->get_today_complaints(id).size(), 1u);  // the local write stays
  db->close();
  EXPECT_EQ(queued(), 0);

  db->set_mysql(nullptr);
  db->update_hotkey(id, "f4");
  EXPECT_EQ(queued(), 0);  // no mirror: nothing kept for one
}

TEST_F(UserDBMirrorTest, BeyondTheBoundTheOldestCallsGoWithOneLine) {
  // An outbox made directly on the fixture's file. The fixture's database has no mirror set, so
  // the calls counted here come from this loop alone.
  MirrorOutbox outbox(data.path() / "vexling.db", mirror);
  SQLite::Database file = raw();
  ::testing::internal::CaptureStderr();
  {
    // One transaction for the whole loop spares a write to disk for each call, and other
    // connections see none of the calls before the commit.
    SQLite::Transaction tx(file);
    // Three calls more than the bound, dated by their index: 0, 1 and 2 are the oldest and go,
    // which leaves 3 as the first one sent.
    for (std::size_t i = 0; i < MirrorOutbox::MAX_ITEMS + 3; ++i) {
      outbox.add(file, MirrorCall::delete_complaints(id, std::to_string(i)));
    }
    tx.commit();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Three calls were dropped but one line is printed; a line for each would flood the log when the
  // mirror stays away for long.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, HasSubstr("10000"));
  // Counted before wake(), after which the sending takes calls out of the table.
  EXPECT_EQ(queued(), static_cast<std::int64_t>(MirrorOutbox::MAX_ITEMS));
  outbox.wake();
  EXPECT_EQ(mirror->wait_for(1).calls.front(), "delete_complaints " + id + "|3");
}

}  // namespace
}  // namespace vexling
