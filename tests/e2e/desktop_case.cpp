/*
 * Gives each test case its own folders and X display, then drives the program from outside through
 * xdotool and screen grabs. The constructor makes the folders; SetUp starts the display and,
 * unless the case opted out, stores an onboarded user before any program is started. The window
 * and pointer helpers go through session, so they can run only after SetUp has created it. They
 * poll window ids or pixels, since xdotool returning does not mean the program has reacted.
 */
#include "desktop_case.h"

#include "core/user_db.h"
#include "support/temp_dir.h"
#include "vexling_process.h"

#include <QStandardPaths>
#include <algorithm>

namespace vexling::e2e {

DesktopCase::DesktopCase() {
  std::filesystem::create_directories(data());
  std::filesystem::create_directories(runtime());
  std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
}

void DesktopCase::SetUp() {
  // Skipping returns from here with session still null, so a derived SetUp has to test IsSkipped()
  // before it uses the display.
  if (compositor() && QStandardPaths::findExecutable("xcompmgr").isEmpty()) {
    GTEST_SKIP() << "xcompmgr is not installed";
  }
  session =
      std::make_unique<XSession>(XSession::Options{.compositor = compositor(), .screen = screen});
  if (seed_onboarded_user) {
    std::filesystem::create_directories(data());
    testing::ScopedEnv env("VEXLING_DATA_DIR", data().string());
    // Created on the day the program runs on, as the program would have made it.
    UserDB db("vexling.db", std::make_shared<FixedClock>(LocalDateTime{
                                PLAIN_DAY.year, PLAIN_DAY.month, PLAIN_DAY.day, 9, 0, 0}));
    db.update_onboarding(db.get_or_create_user(), 0, 2, 2);  // multiplier 1.0
  }
}

QStringList DesktopCase::program_windows() const {
  const auto found =
      session->tool("xdotool", {"search", "--onlyvisible", "--classname", "^vexling$"}).out;
  QStringList windows;
  for (const QString& id : QString::fromStdString(found).split('\n', Qt::SkipEmptyParts)) {
    windows << id.trimmed();
  }
  return windows;
}

// Looks once, without waiting, so callers poll it. A window without a geometry, such as one closed
// since the search, is passed over.
QString DesktopCase::program_window_of_size(int width, int height) const {
  for (const QString& id : program_windows()) {
    const auto g = session->geometry(id);
    if (g && g->width == width && g->height == height) return id;
  }
  return {};
}

bool DesktopCase::wait_for_new_window(const QStringList& known, int timeout_ms) const {
  return wait_until(
      [&] {
        // Compares ids rather than counts: a menu opening just as a bubble closes leaves the count
        // unchanged.
        const QStringList now = program_windows();
        return std::any_of(now.begin(), now.end(),
                           [&](const QString& id) { return !known.contains(id); });
      },
      timeout_ms);
}

bool DesktopCase::click_icon(QPoint icon) const {
  // The icon's middle and a spot of bare desktop level with it, left of the window.
  const QRect mark(icon - QPoint(6, 6), QSize(12, 12));
  // One grab covers both spots. For DETAIL_ICON (986, 537), mark starts at (980, 531) and area at
  // (780, 531), 212 x 12; inside the shot the mark is then at (200, 0) and the desktop pixel at
  // (0, 6).
  const QRect area = mark.united(QRect(WINDOW_X - 20, icon.y(), 1, 1));
  const auto shown = [&] {
    const QImage shot = session->grab(area);
    return !shot.isNull() &&
           !drawn_bounds(shot, mark.translated(-area.topLeft()), QPoint(0, icon.y() - area.top()))
                .isEmpty();
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A little apart each time: the toolkit drops a move to the spot it saw last.
    session->tool("xdotool",
                  {"mousemove", QString::number(PET_X + attempt), QString::number(PET_Y)});
    if (!wait_until(shown, 3000)) continue;
    session->tool("xdotool", {"mousemove", QString::number(icon.x()), QString::number(icon.y()),
                              "click", "1"});
    // Says that the click was sent, not that anything opened.
    return true;
  }
  return false;
}

bool DesktopCase::choose_in_pet_menu(const QStringList& keys, QPoint pet) const {
  const QStringList before = program_windows();
  // Not --sync: that waits forever when the pointer is already there.
  session->tool("xdotool",
                {"mousemove", QString::number(pet.x()), QString::number(pet.y()), "click", "3"});
  if (!wait_for_new_window(before)) return false;
  session->tool("xdotool", QStringList{"key", "--delay", "50"} + keys);
  return true;
}

QRect drawn_bounds(const QImage& shot, const QRect& area, QPoint background) {
  const QRgb desktop = shot.pixel(background) & RGB_MASK;
  // Starts null, and uniting a null rectangle with a pixel gives just that pixel. Differing pixels
  // at (3, 4) and (10, 6) give (3, 4), 8 x 3. Both area and background must lie inside shot.
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((shot.pixel(x, y) & RGB_MASK) != desktop) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

}  // namespace vexling::e2e
