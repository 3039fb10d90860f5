// Left running past midnight (under faketime, clock ten times faster): the day that ended
// is summarised under its own date and the new day starts at its carried-over grudge.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fstream>

#include "chat_case.h"
#include "config.h"
#include "core/mood_history.h"
#include "core/user_db.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

class Rollover : public ChatCase {
 protected:
  // One complaint on the evening of 2026-12-20 in the database and the journal.
  void complained_on_the_20th(double grudge) {
    testing::ScopedEnv env("VEXLING_DATA_DIR", path_to_utf8(data()));
    auto clock = std::make_shared<FixedClock>(LocalDateTime{2026, 12, 20, 21, 0, 0});
    UserDB db("vexling.db", clock);
    MoodHistory journal("mood_history.json", clock);
    const std::string user = db.get_or_create_user();
    journal.add_record("又加班", grudge, level_for_grudge(grudge), {"加班"});
    db.update_complaint(user, "又加班", grudge, level_for_grudge(grudge), {"加班"});
  }
  // Started in the evening of the 20th with the clock ten times faster (the minute's date
  // check comes every 6 s); pass_midnight() moves it into the 21st once the start-up is
  // over, so the start sees the 20th however slow it is.
  void start_on_the_20th() {
    std::ofstream(clock_file()) << "@2026-12-20 23:00:00 x10\n";
    start(faked_clock_file(clock_file()));
  }
  void pass_midnight() const { std::ofstream(clock_file()) << "@2026-12-21 00:00:01 x10\n"; }
  std::filesystem::path clock_file() const { return runtime() / "clock"; }
  // The summary row of a day, or an empty optional.
  std::optional<double> summarised_max(const char* date) const {
    try {
      SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
      SQLite::Statement row(db, "SELECT max_grudge FROM daily_mood WHERE date = ?");
      row.bind(1, date);
      if (row.executeStep()) return row.getColumn(0).getDouble();
    } catch (const SQLite::Exception&) {
    }
    return std::nullopt;
  }
};

TEST_P(Rollover, AHighDayIsSummarisedUnderItsDateAndTheNextStartsAtTen) {
  complained_on_the_20th(75.0);
  start_on_the_20th();
  const QImage level_zero = pet_face();
  pass_midnight();
  ASSERT_TRUE(wait_until([&] { return summarised_max("2026-12-20").has_value(); }, 60000))
      << app->errors();
  EXPECT_EQ(*summarised_max("2026-12-20"), 75.0);
  EXPECT_FALSE(summarised_max("2026-12-21"));
  // The day's records left the journal.
  EXPECT_TRUE(wait_until([&] { return journal().empty(); }, 10000));
  // Level 10's face replaces level 0's.
  EXPECT_TRUE(wait_until([&] { return pet_face() != level_zero; }, 10000));
}

TEST_P(Rollover, AnOrdinaryDayIsSummarisedAndTheNextStartsAtZero) {
  complained_on_the_20th(30.0);
  start_on_the_20th();
  const QImage level_zero = pet_face();
  pass_midnight();
  ASSERT_TRUE(wait_until([&] { return summarised_max("2026-12-20").has_value(); }, 60000))
      << app->errors();
  EXPECT_EQ(*summarised_max("2026-12-20"), 30.0);
  EXPECT_TRUE(wait_until([&] { return journal().empty(); }, 10000));
  EXPECT_EQ(pet_face(), level_zero);
}

INSTANTIATE_TEST_SUITE_P(Desktop, Rollover, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
