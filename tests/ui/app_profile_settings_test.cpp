// What saving the settings stores, over a real database file in a temporary data folder.
#include "app/profile_settings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace vexling {
namespace {

class SaveSettingsTest : public ::testing::Test {
 protected:
  SaveSettingsTest() : user_db("vexling.db"), user_id(user_db.get_or_create_user()) {}

  // Runs save_settings with callbacks that only record their arguments, so a test sees both what
  // was stored and what was applied. current_hotkey is also read back afterwards, since a save is
  // expected to update it.
  void save(const Record& settings) {
    save_settings(
        {.user_db = user_db,
         .user_id = user_id,
         .current_hotkey = current_hotkey,
         .apply_save_dir = [this](const std::string& dir) { applied_dirs.push_back(dir); },
         .restart_hotkey = [this](const std::string& key) { restarts.push_back(key); },
         .apply_display =
             [this](bool remember, bool auto_hide) {
               applied_display.push_back({remember, auto_hide});
             }},
        settings);
  }
  // A user who answered (has a nodule, rarely complains, high stress) and chose a folder.
  void store_profile() {
    // Written straight to the database, so the recording vectors stay empty. The answers 1, 0 and
    // 3 give the multiplier 1.6 that later tests expect to survive.
    user_db.update_onboarding(user_id, 1, 0, 3);
    user_db.update_screenshot_dir(user_id, "/home/me/old");
    user_db.update_user_info(user_id, "小明");
  }

  // Declared before user_db because members are built in this order and destroyed in reverse: the
  // folder exists before the database opens and outlasts it.
  testing::TempDataDir data;
  UserDB user_db;
  std::string user_id;
  std::string current_hotkey = "f1";
  std::vector<std::string> applied_dirs;
  std::vector<std::string> restarts;
  std::vector<std::pair<bool, bool>> applied_display;
};

TEST_F(SaveSettingsTest, AFullSaveStoresEverythingAndRestartsTheChangedHotkey) {
  // A has_nodule of 0 is a real answer, unlike the -1 used for an unanswered question, so all
  // three answers are taken and the multiplier becomes 0.8.
  save({{"nickname", std::string("打工人 🐱")},
        {"has_nodule", std::int64_t{0}},
        {"daily_freq", std::int64_t{4}},
        {"stress_level", std::int64_t{1}},
        {"screenshot_dir", std::string("/tmp/卡片")},
        {"hotkey", std::string("f5")}});

  // Read back from the database, so the values below prove storage and not just that callbacks
  // ran.
  const Record user = user_db.get_user();
  EXPECT_EQ(user.text("nickname"), "打工人 🐱");
  EXPECT_EQ(user.integer("has_nodule"), 0);
  EXPECT_EQ(user.integer("daily_complaint_frequency"), 4);
  EXPECT_EQ(user.integer("stress_level"), 1);
  EXPECT_DOUBLE_EQ(user.real("grudge_speed_multiplier"), 0.8);
  EXPECT_EQ(user.text("screenshot_dir"), "/tmp/卡片");
  EXPECT_EQ(user.text("hotkey"), "f5");
  EXPECT_EQ(current_hotkey, "f5");
  // Comparing the whole list also fails on a second restart.
  EXPECT_EQ(restarts, std::vector<std::string>{"f5"});
  EXPECT_EQ(applied_dirs, std::vector<std::string>{"/tmp/卡片"});
}

TEST_F(SaveSettingsTest, EmptyFieldsAndAnUnansweredFirstQuestionKeepWhatIsStored) {
  store_profile();
  // Questions 2 and 3 answered, question 1 not: the profile stays as it was.
  save({{"nickname", std::string()},
        {"has_nodule", std::int64_t{-1}},
        {"daily_freq", std::int64_t{4}},
        {"stress_level", std::int64_t{1}},
        {"screenshot_dir", std::string()},
        {"hotkey", std::string("f1")}});

  const Record user = user_db.get_user();
  EXPECT_EQ(user.text("nickname"), "");  // the nickname is written even when emptied
  EXPECT_EQ(user.integer("has_nodule"), 1);
  // The save offered 4 and 1 for these two fields; the old 0 and 3 show that one unanswered first
  // question discards the other answers too.
  EXPECT_EQ(user.integer("daily_complaint_frequency"), 0);
  EXPECT_EQ(user.integer("stress_level"), 3);
  EXPECT_DOUBLE_EQ(user.real("grudge_speed_multiplier"), 1.6);
  EXPECT_EQ(user.text("screenshot_dir"), "/home/me/old");
  EXPECT_TRUE(applied_dirs.empty());
  // The hotkey in the map equals the one in force, so the listener is left alone.
  EXPECT_TRUE(restarts.empty());
  EXPECT_EQ(current_hotkey, "f1");
}

TEST_F(SaveSettingsTest, MissingHealthAnswersCountAsUnanswered) {
  store_profile();
  // Leaving the three keys out must act like has_nodule at -1, not like 0, which would overwrite
  // the stored 1.
  save({{"nickname", std::string("小明")}, {"hotkey", std::string("f1")}});
  EXPECT_EQ(user_db.get_user().integer("has_nodule"), 1);
  EXPECT_DOUBLE_EQ(user_db.get_grudge_multiplier(user_id), 1.6);
}

TEST_F(SaveSettingsTest, DisplayOptionsAreStoredAndAppliedAsShownOnlyWhenTheMapHoldsThem) {
  // The second pair flips both options and the third clears the first again, so a save that
  // ignored or swapped them would show.
  const std::pair<bool, bool> shown[] = {{false, true}, {true, false}, {false, false}};
  for (const auto& [remember, auto_hide] : shown) {
    save({{"nickname", std::string()},
          {"hotkey", std::string("f1")},
          {"remember_position", std::int64_t{remember}},
          {"auto_hide_fullscreen", std::int64_t{auto_hide}}});
    const Record user = user_db.get_user();
    // The default of -1 keeps a missing value from passing as a stored false, which reads as 0.
    EXPECT_EQ(user.integer("remember_position", -1), remember);
    EXPECT_EQ(user.integer("auto_hide_fullscreen", -1), auto_hide);
  }
  EXPECT_EQ(applied_display,
            (std::vector<std::pair<bool, bool>>(std::begin(shown), std::end(shown))));

  // A map from a caller that does not know the options leaves them as they are.
  applied_display.clear();
  save({{"nickname", std::string()}, {"hotkey", std::string("f1")}});
  // Both are 0 from the last pair above.
  EXPECT_EQ(user_db.get_user().integer("remember_position", -1), 0);
  EXPECT_EQ(user_db.get_user().integer("auto_hide_fullscreen", -1), 0);
  EXPECT_TRUE(applied_display.empty());
}

// One save: the hotkey in force before, the one in the settings map, and the one expected to be
// restarted, where none means nothing changes.
struct HotkeyCase {
  const char* current;
  std::optional<std::string> chosen;  // none: the key is missing from the settings
  std::optional<std::string> restarted;
};

class SaveHotkeyTest : public SaveSettingsTest, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(SaveHotkeyTest, OnlyAChangedHotkeyIsStoredAndRestarted) {
  const HotkeyCase& c = GetParam();
  // The stored and the running hotkey start out equal, as the save compares against a key already
  // in force.
  user_db.update_hotkey(user_id, c.current);
  current_hotkey = c.current;
  Record settings{{"nickname", std::string()}};
  if (c.chosen) settings.set("hotkey", *c.chosen);
  save(settings);

  // With no restart expected the old key must still hold: f1 to f1 gives f1 and an empty restart
  // list, while f1 to ctrl+q gives ctrl+q in all three places.
  const std::string in_force = c.restarted.value_or(c.current);
  EXPECT_EQ(current_hotkey, in_force);
  EXPECT_EQ(user_db.get_user().text("hotkey"), in_force);
  EXPECT_EQ(restarts,
            c.restarted ? std::vector<std::string>{*c.restarted} : std::vector<std::string>{});
}

// The last case shows that a missing hotkey is not "leave as is", unlike the display options: from
// f5 it falls back to f1, which is stored and restarted.
INSTANTIATE_TEST_SUITE_P(Cases, SaveHotkeyTest,
                         ::testing::Values(HotkeyCase{"f1", "f1", std::nullopt},
                                           HotkeyCase{"ctrl+shift+x", "ctrl+shift+x", std::nullopt},
                                           HotkeyCase{"f1", "ctrl+q", "ctrl+q"},
                                           HotkeyCase{"f5", std::nullopt, "f1"}));

}  // namespace
}  // namespace vexling
