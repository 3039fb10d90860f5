// The complaint flow and the cool-down over real components: a database file and a journal
// in a temporary data folder, a fixed clock and a seeded random source.
#include "app/complaint_flow.h"

#include "app/busy_retry.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "core/comfort_rules.h"
#include "core/data_folder.h"
#include "support/temp_dir.h"
#include "util/clock.h"
#include "util/paths.h"

namespace vexling {
namespace {

// Lexicon weights: 愤怒 5, 加班 3, 无聊 2; four times 愤怒 saturates the score.
const std::string RISE_BY_ANGER = "愤怒 加班";
const std::string SMALL_WORD = "无聊";
const std::string SATURATING = "愤怒 愤怒 愤怒 愤怒";
const std::string CRISIS_TEXT = "崩溃";

template <class Lines>
bool holds(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ComplaintFlowTest : public ::testing::Test {
 protected:
  ComplaintFlowTest()
      : clock(std::make_shared<FixedClock>(LocalDateTime{2026, 3, 10, 10, 0, 0})),
        mood_history("mood_history.json", clock),
        user_db("vexling.db", clock),
        rng(7),
        user_id(user_db.get_or_create_user()) {}

  ComplaintParts parts() {
    return {analyzer, state_manager, mood_history, user_db, rng, user_id, last_keywords};
  }
  std::optional<BubbleAnswer> submit(const std::string& text, double old_grudge) {
    analyzer.set_grudge(old_grudge);
    const ComplaintOutcome outcome = run_complaint_flow(parts(), text);
    EXPECT_TRUE(outcome.stored);
    return outcome.answer;
  }
  void set_multiplier(double multiplier) {
    SQLite::Database db((data.path() / "vexling.db").string(), SQLite::OPEN_READWRITE);
    SQLite::Statement update(db, "UPDATE user SET grudge_speed_multiplier = ?");
    update.bind(1, multiplier);
    update.exec();
  }
  // The first journal entry of the day, so later complaints are not the first.
  void earlier_complaint() { submit(SMALL_WORD, 0.0); }

  testing::TempDataDir data;
  std::shared_ptr<FixedClock> clock;
  EmotionAnalyzer analyzer;
  PetStateManager state_manager;
  MoodHistory mood_history;
  UserDB user_db;
  SeededRandom rng;
  std::string user_id;
  std::vector<std::string> last_keywords;
};

TEST_F(ComplaintFlowTest, OnlyARiseIsScaledAndTheScaledGrudgeReachesEveryPart) {
  struct Case {
    double multiplier;
    double old_grudge;
    std::string text;
    double expected;  // unscaled: 20 -> 30, 40 -> 25, 80 -> 90
  };
  const std::vector<Case> cases = {
      {1.5, 20.0, RISE_BY_ANGER, 35.0},
      {1.5, 40.0, SMALL_WORD, 25.0},  // a fall stays as it is
      {1.6, 80.0, SATURATING, 96.0},
      {3.0, 80.0, SATURATING, 100.0},  // 80 + 10 x 3 is held at the top
      {1.0, 20.0, RISE_BY_ANGER, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at multiplier " + std::to_string(c.multiplier));
    set_multiplier(c.multiplier);
    submit(c.text, c.old_grudge);
    EXPECT_DOUBLE_EQ(analyzer.grudge(), c.expected);
    EXPECT_DOUBLE_EQ(state_manager.state().raw_grudge, c.expected);
    const JournalRecord journal = mood_history.get_today_records().back();
    EXPECT_EQ(MoodHistory("mood_history.json", clock).get_today_records().back(), journal);
    EXPECT_DOUBLE_EQ(journal["grudge"].get<double>(), c.expected);
    EXPECT_EQ(journal["level"].get<int>(), level_for_grudge(c.expected));
    const Record stored = user_db.get_today_complaints(user_id).back();
    EXPECT_DOUBLE_EQ(stored.real("grudge"), c.expected);
    EXPECT_EQ(stored.text("text"), c.text);
    EXPECT_DOUBLE_EQ(user_db.get_user().real("current_grudge"), c.expected);
    EXPECT_EQ(last_keywords, analyzer.get_keywords(c.text));
  }
}

TEST_F(ComplaintFlowTest, TheDaysFirstEntryIsGreetedAndCanAddAResponseOrAComfortLine) {
  // 加班 has keyword responses; 太难了 rises by 10 without one; 无聊 from 10 does not rise.
  const auto with_response = submit(RISE_BY_ANGER, 0.0);
  ASSERT_TRUE(with_response);
  EXPECT_EQ(with_response->duration_ms, 6000);
  const auto lines = [](const std::string& text) {
    const auto cut = text.find('\n');
    return std::pair{text.substr(0, cut), cut == std::string::npos ? "" : text.substr(cut + 1)};
  };
  auto [greeting, second] = lines(with_response->text);
  EXPECT_TRUE(holds(FIRST_COMPLAINT_GREETINGS, greeting)) << greeting;
  EXPECT_TRUE(holds(find_keyword_response({"愤怒", "加班"})->lines, second)) << second;

  mood_history.clear_today();
  const auto with_comfort = submit("太难了", 0.0);
  ASSERT_TRUE(with_comfort);
  EXPECT_EQ(with_comfort->duration_ms, 6000);
  std::tie(greeting, second) = lines(with_comfort->text);
  EXPECT_TRUE(holds(FIRST_COMPLAINT_GREETINGS, greeting)) << greeting;
  EXPECT_TRUE(holds(comfort_pool(10.0, {"太难"}).lines, second)) << second;

  mood_history.clear_today();
  const auto greeting_alone = submit(SMALL_WORD, 10.0);
  ASSERT_TRUE(greeting_alone);
  EXPECT_EQ(greeting_alone->duration_ms, 6000);
  EXPECT_TRUE(holds(FIRST_COMPLAINT_GREETINGS, greeting_alone->text)) << greeting_alone->text;
}

TEST_F(ComplaintFlowTest, LaterEntriesGetAComfortLineOnlyForARiseOfFive) {
  earlier_complaint();
  const auto rise = submit("太难了", 0.0);  // 0 -> 10
  ASSERT_TRUE(rise);
  EXPECT_EQ(rise->duration_ms, 5000);
  EXPECT_TRUE(holds(comfort_pool(10.0, {"太难"}).lines, rise->text)) << rise->text;

  EXPECT_FALSE(submit(SMALL_WORD, 10.0));  // 10 -> 10
  EXPECT_FALSE(submit(SMALL_WORD, 40.0));  // a fall
  EXPECT_FALSE(submit(SMALL_WORD, 1.0));   // 1 -> 5.5: a rise below five
}

TEST_F(ComplaintFlowTest, ACrisisIsAnsweredWithACrisisLineBeforeAnyOtherRule) {
  const auto first = submit(CRISIS_TEXT, 0.0);  // the day's first entry
  ASSERT_TRUE(first);
  EXPECT_EQ(first->duration_ms, 8000);
  EXPECT_TRUE(holds(CRISIS_LINES, first->text.substr(0, first->text.find('\n')))) << first->text;
  EXPECT_TRUE(first->text.ends_with("12356")) << first->text;

  const auto after_fall = submit(CRISIS_TEXT, 90.0);
  ASSERT_TRUE(after_fall);
  EXPECT_LT(analyzer.grudge(), 90.0);
  EXPECT_EQ(after_fall->duration_ms, 8000);
  EXPECT_TRUE(holds(CRISIS_LINES, after_fall->text.substr(0, after_fall->text.find('\n'))))
      << after_fall->text;
  EXPECT_TRUE(after_fall->text.ends_with("12356")) << after_fall->text;
}

TEST_F(ComplaintFlowTest, ACoolDownResetsEverythingAndCountsAsTheDaysFirstEntry) {
  submit(SATURATING, 60.0);
  ASSERT_GT(state_manager.state().level, 0);
  mood_history.clear_today();
  std::vector<std::pair<int, int>> level_changes;
  state_manager.set_callbacks({}, [&](int from, int to) { level_changes.emplace_back(from, to); });

  run_cool_down(parts());
  EXPECT_EQ(analyzer.grudge(), 0.0);
  EXPECT_EQ(state_manager.state().level, 0);
  EXPECT_EQ(level_changes, (std::vector<std::pair<int, int>>{{80, 0}}));
  EXPECT_TRUE(last_keywords.empty());
  ASSERT_EQ(mood_history.get_today_records().size(), 1u);
  EXPECT_EQ(mood_history.get_today_records()[0]["type"], "reset");
  EXPECT_EQ(user_db.get_user().integer("total_resets"), 1);
  EXPECT_EQ(user_db.get_user().real("current_grudge"), 0.0);

  // The reset was the day's first entry: a rise of ten earns a plain comfort line.
  const auto next = submit("太难了", 0.0);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->duration_ms, 5000);
}

// One complete set of the stores a complaint moves, in files of its own in the data folder.
struct Stores {
  Stores(std::shared_ptr<FixedClock> clock, const std::string& name)
      : journal(name + ".json", clock),
        db(name + ".db", clock),
        rng(7),
        user_id(db.get_or_create_user()),
        db_file(name + ".db"),
        journal_file(name + ".json") {}

  ComplaintParts parts() {
    return {analyzer, state_manager, journal, db, rng, user_id, last_keywords};
  }
  // Everything a complaint can move, apart from the user's id and creation time.
  std::string snapshot() {
    nlohmann::ordered_json all;
    all["grudge"] = analyzer.grudge();
    all["pet"] = {state_manager.state().raw_grudge, state_manager.state().level};
    all["keywords"] = last_keywords;
    std::ifstream in(data_dir() / journal_file, std::ios::binary);
    all["journal file"] = std::string(std::istreambuf_iterator<char>(in), {});
    const MoodSummary today = journal.get_today_mood_summary();
    all["today"] = {today.count, today.avg_grudge, today.max_grudge, today.trend, today.keywords};
    const Record user = db.get_user();
    all["user"] = {user.integer("total_complaints"), user.real("current_grudge"),
                   user.text("last_complaint_time")};
    for (const Record& row : db.get_today_complaints(user_id)) {
      all["rows"].push_back({row.integer("id"), row.text("timestamp"), row.text("text"),
                             row.real("grudge"), row.integer("level"), row.text("keywords")});
    }
    SeededRandom next = rng;  // a copy: the snapshot must not move the source
    all["next random"] = next.uniform();
    return all.dump();
  }

  EmotionAnalyzer analyzer;
  PetStateManager state_manager;
  MoodHistory journal;
  UserDB db;
  SeededRandom rng;
  std::string user_id;
  std::vector<std::string> last_keywords;
  std::string db_file;
  std::string journal_file;
};

// A refused commit changes nothing anywhere, and the retry gives exactly what one clean
// submit gives: the complaint is committed before the grudge, the pet or the journal move.
TEST(ComplaintCommit, ARefusedCommitChangesNothingAndTheRetryCountsOnce) {
  testing::TempDataDir data;
  const auto clock = std::make_shared<FixedClock>(LocalDateTime{2026, 3, 10, 10, 0, 0});
  const auto path_of = [&](const std::string& file) { return (data.path() / file).string(); };
  struct Case {
    const char* name;
    const char* refuse_sql;  // run on a second connection that stays open
    const char* release_sql;
    bool throws;  // a busy database is reported as not stored, any other failure throws
  };
  const Case cases[] = {
      {"locked by another connection", "BEGIN IMMEDIATE", "COMMIT", false},
      {"failing after the row was written",
       "CREATE TRIGGER refuse AFTER UPDATE ON user BEGIN SELECT RAISE(ABORT, 'disk full'); END",
       "DROP TRIGGER refuse", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("case") + std::to_string(&c - cases);
    Stores clean(clock, name + "-clean");
    Stores tried(clock, name);
    for (Stores* stores : {&clean, &tried}) {
      stores->analyzer.set_grudge(20.0);
      ASSERT_TRUE(run_complaint_flow(stores->parts(), SMALL_WORD).stored);  // the day's first
    }
    const ComplaintOutcome once = run_complaint_flow(clean.parts(), RISE_BY_ANGER);
    ASSERT_TRUE(once.stored && once.answer);

    const std::string before = tried.snapshot();
    SQLite::Database other(path_of(tried.db_file), SQLite::OPEN_READWRITE);
    other.exec(c.refuse_sql);
    if (c.throws) {
      EXPECT_ANY_THROW(run_complaint_flow(tried.parts(), RISE_BY_ANGER));
    } else {
      EXPECT_FALSE(run_complaint_flow(tried.parts(), RISE_BY_ANGER).stored);
    }
    other.exec(c.release_sql);
    EXPECT_EQ(tried.snapshot(), before);

    const ComplaintOutcome retried = run_complaint_flow(tried.parts(), RISE_BY_ANGER);
    ASSERT_TRUE(retried.stored && retried.answer);
    EXPECT_EQ(retried.answer->text, once.answer->text);
    EXPECT_EQ(retried.answer->duration_ms, once.answer->duration_ms);
    EXPECT_EQ(tried.snapshot(), clean.snapshot());
  }
}

// A busy database is tried again from the event loop: other work on the loop (here the
// release of the lock) goes on meanwhile, and the tries end at the limit.
TEST(BusyRetry, TriesAgainFromTheEventLoopUntilStoredOrOutOfTime) {
  testing::TempDataDir data;
  UserDB db("vexling.db");
  const std::string user = db.get_or_create_user();
  const auto rows = [&] { return db.get_today_complaints(user).size(); };
  struct Case {
    const char* name;
    bool release;  // the lock holder lets go after a few busy tries
    bool stored;
  };
  for (const Case c : {Case{"released", true, true}, Case{"held throughout", false, false}}) {
    SCOPED_TRACE(c.name);
    const std::size_t rows_before = rows();
    auto holder = std::make_unique<SQLite::Database>((data.path() / "vexling.db").string(),
                                                     SQLite::OPEN_READWRITE);
    holder->exec("BEGIN IMMEDIATE");
    ASSERT_FALSE(db.try_update_complaint(user, "锁", 10, 10, {"烦"}));
    BusyRetry retry(std::chrono::milliseconds(300), std::chrono::milliseconds(5));
    int tries = 0;
    std::optional<std::pair<bool, std::string>> result;
    QEventLoop loop;
    retry.start(
        [&] {
          if (++tries == 3 && c.release) QTimer::singleShot(0, [&] { holder.reset(); });
          return db.try_update_complaint(user, "锁", 10, 10, {"烦"});
        },
        [&](bool stored, const std::string& why) {
          result.emplace(stored, why);
          loop.quit();
        });
    loop.exec();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, c.stored);
    EXPECT_EQ(result->second, c.stored ? "" : "database is locked");
    EXPECT_FALSE(retry.active());
    holder.reset();
    EXPECT_EQ(rows(), rows_before + (c.stored ? 1 : 0));
  }
}

}  // namespace
}  // namespace vexling
