// The pet's share icons as a user meets them: the card (📷) with its dialog and "🔄换一条",
// a card that cannot be written, and a full-screen capture through the chooser (💻) on a
// display with two monitors.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/user_db.h"
#include "desktop_case.h"
#include "support/temp_dir.h"
#include "util/paths.h"
#include "vexling_process.h"

namespace vexling::e2e {
namespace {

namespace fs = std::filesystem;

// "🔄换一条" inside the 340 x 280 share dialog.
const QPoint REGENERATE_BUTTON(293, 258);

std::vector<fs::path> cards_in(const fs::path& folder) {
  std::vector<fs::path> cards;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = path_to_utf8(entry.path().filename());
    if (name.starts_with("vexling_") && name.ends_with(".png")) cards.push_back(entry.path());
  }
  return cards;
}

class ShareCase : public DesktopCase {
 protected:
  // The user record before the first start, with its save folder.
  void seed_save_dir(const fs::path& folder) {
    testing::ScopedEnv env("VEXLING_DATA_DIR", path_to_utf8(data()));
    UserDB db;
    db.update_screenshot_dir(db.get_or_create_user(), path_to_utf8(folder));
  }
  // On the plain day, its clock in a file that later_second() moves on.
  void start() {
    std::ofstream(clock_file()) << PLAIN_DAY_CLOCK.toStdString() << "\n";
    app = std::make_unique<VexlingProcess>(*session, data(), runtime(),
                                           faked_clock_file(clock_file()));
    window = app->wait_for_window(30000);
    ASSERT_FALSE(window.isEmpty()) << app->errors();
  }
  // Two seconds on: the clock runs from the time in the file since the program started.
  void later_second() const { std::ofstream(clock_file()) << "@2026-03-11 10:00:02\n"; }
  fs::path clock_file() const { return runtime() / "clock"; }
  void click(int x, int y) const {
    session->tool("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y),
                              "sleep", "0.3", "click", "1"});
  }
  int total_screenshots() const {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT total_screenshots FROM user").getInt();
  }
  QString share_dialog() const { return program_window_of_size(340, 280); }
  QString wait_for_window(const QString& title) const {
    QString found;
    wait_until([&] { return !(found = session->find_window(title)).isEmpty(); }, 20000);
    return found;
  }

  std::unique_ptr<VexlingProcess> app;
  QString window;
};

TEST_P(ShareCase, CameraWritesACardAndOpensTheDialogAndAnotherTextWritesAnUncountedCard) {
  const fs::path folder = data() / "cards";  // does not exist yet: created at start
  seed_save_dir(folder);
  start();

  ASSERT_TRUE(click_icon(CARD_ICON));
  ASSERT_TRUE(wait_until([&] { return cards_in(folder).size() == 1; }, 20000)) << app->errors();
  EXPECT_TRUE(cards_in(data() / "screenshots").empty());
  QString dialog;
  ASSERT_TRUE(wait_until([&] { return !(dialog = share_dialog()).isEmpty(); }, 20000));
  EXPECT_TRUE(wait_until([&] { return total_screenshots() == 1; }, 10000));
  const fs::path first = cards_in(folder).front();
  // Before any complaint the pet is at level 0.
  EXPECT_TRUE(path_to_utf8(first.filename()).starts_with("vexling_0%_"));
  EXPECT_FALSE(QImage(QString::fromStdString(path_to_utf8(first))).isNull());

  // File names carry the second: the next card must be written in a later one.
  later_second();
  const Geometry g = session->geometry(dialog).value();
  click(g.x + REGENERATE_BUTTON.x(), g.y + REGENERATE_BUTTON.y());
  ASSERT_TRUE(wait_until([&] { return cards_in(folder).size() == 2; }, 20000)) << app->errors();
  EXPECT_TRUE(wait_until([&] { return !share_dialog().isEmpty(); }, 10000));
  EXPECT_EQ(total_screenshots(), 1);
  EXPECT_TRUE(fs::exists(first));
}

TEST_P(ShareCase, ACardThatCannotBeWrittenShowsTheErrorBoxAndIsNotCounted) {
  // The chosen folder is a file, and so is the default folder once the program runs: both
  // fail for root too.
  const fs::path chosen = data() / "chosen";
  fs::create_directories(data());
  std::ofstream(chosen) << "not a folder";
  seed_save_dir(chosen);
  start();
  fs::remove_all(data() / "screenshots");
  std::ofstream(data() / "screenshots") << "not a folder";

  ASSERT_TRUE(click_icon(CARD_ICON));
  EXPECT_FALSE(wait_for_window(QStringLiteral("合影失败")).isEmpty()) << app->errors();
  EXPECT_NE(app->errors().find("生成合影时出错: "), std::string::npos) << app->errors();
  EXPECT_EQ(total_screenshots(), 0);
  EXPECT_TRUE(share_dialog().isEmpty());
  EXPECT_TRUE(cards_in(data()).empty());
}

TEST_P(ShareCase, FullScreenCaptureFromTheChooserCoversBothMonitors) {
  // Two monitors side by side on the 1280 x 1024 display; the pet sits on the right one.
  ASSERT_EQ(
      session->tool("xrandr", {"--setmonitor", "LEFT", "640/170x1024/270+0+0", "none"}).exit_code,
      0);
  ASSERT_EQ(session->tool("xrandr", {"--setmonitor", "RIGHT", "640/170x1024/270+640+0", "none"})
                .exit_code,
            0);
  const auto monitors = session->tool("xrandr", {"--listmonitors"}).out;
  ASSERT_NE(monitors.find("LEFT"), std::string::npos) << monitors;
  ASSERT_NE(monitors.find("RIGHT"), std::string::npos) << monitors;
  start();

  ASSERT_TRUE(click_icon(CAPTURE_ICON));
  const QString chooser = wait_for_window(QStringLiteral("截图选项"));
  ASSERT_FALSE(chooser.isEmpty()) << app->errors();
  const Geometry c = session->geometry(chooser).value();
  click(c.x + c.width / 2, c.y + 34);  // "📷 全屏截图", the first button

  const QString save = wait_for_window(QStringLiteral("保存截图"));
  ASSERT_FALSE(save.isEmpty()) << app->errors();
  const fs::path target = runtime() / "full.png";
  session->tool("xdotool", {"key", "ctrl+a"});
  session->tool("xdotool", {"type", "--delay", "20", QString::fromStdString(path_to_utf8(target))});
  session->tool("xdotool", {"key", "Return"});
  EXPECT_FALSE(wait_for_window(QStringLiteral("截图成功")).isEmpty()) << app->errors();

  ASSERT_TRUE(wait_until([&] { return fs::exists(target); }, 10000));
  const QImage shot(QString::fromStdString(path_to_utf8(target)));
  ASSERT_EQ(shot.size(), QSize(1280, 1024));
  // Each monitor's part sits where it belongs: bare desktop on the left one, the pet's
  // face (left of the chooser; it animates, so only its presence is compared) on the right.
  const QColor desktop("#204060");
  EXPECT_EQ(shot.pixelColor(300, 900), desktop);
  const QRect pet(WINDOW_X + 15, WINDOW_Y + 55, 80, 60);
  EXPECT_EQ(shot.pixelColor(700, 900), desktop);
  EXPECT_FALSE(drawn_bounds(shot, pet, QPoint(300, 900)).isEmpty());
  EXPECT_FALSE(session->find_window(QStringLiteral("截图选项")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktop, ShareCase, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
