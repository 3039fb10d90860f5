#pragma once
// One test case on its own display: data and runtime folders of its own, the screen
// helpers the cases share. The parameter says whether a compositor runs.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QStringList>
#include <filesystem>
#include <memory>

#include "support/temp_dir.h"
#include "x_session.h"

namespace vexling::e2e {

// Where the main window opens, and its size.
inline constexpr int WINDOW_X = 800, WINDOW_Y = 400, WINDOW_WIDTH = 212, WINDOW_HEIGHT = 190;
// The pet's centre on the screen.
inline constexpr int PET_X = WINDOW_X + 80, PET_Y = WINDOW_Y + 80;
// The icon bar right of the pet, top to bottom: 🧊 📷 💻 📊.
inline constexpr QPoint COOL_DOWN_ICON(WINDOW_X + 186, WINDOW_Y + 23);
inline constexpr QPoint CARD_ICON(WINDOW_X + 186, WINDOW_Y + 61);
inline constexpr QPoint CAPTURE_ICON(WINDOW_X + 186, WINDOW_Y + 99);
inline constexpr QPoint DETAIL_ICON(WINDOW_X + 186, WINDOW_Y + 137);

class DesktopCase : public ::testing::TestWithParam<bool> {
 protected:
  DesktopCase();
  // Starts the display; compositor cases are skipped where xcompmgr is not installed.
  void SetUp() override;
  std::filesystem::path data() const { return _dir.path() / "data"; }
  std::filesystem::path runtime() const { return _dir.path() / "run"; }
  bool compositor() const { return GetParam(); }
  // Cases start with a user who has answered the questionnaire, which would otherwise open
  // on a fresh data folder and hold the input; a case about first start clears this first.
  bool seed_onboarded_user = true;
  // Xvfb's screen, for cases that need another size (set before SetUp).
  QString screen = QStringLiteral("1280x1024x24");

 private:
  vexling::testing::TempDir _dir;

 protected:
  // The program's visible windows (its menus and bubbles included).
  QStringList program_windows() const;
  // A visible window of the program with this size (e.g. the share dialog), or empty.
  QString program_window_of_size(int width, int height) const;
  // Waits for a visible window of the program that is not in known (e.g. a menu that was
  // asked to open); true once there is one.
  bool wait_for_new_window(const QStringList& known, int timeout_ms = 5000) const;
  // Hovers the pet at its first place until the icon bar shows icon (one of the *_ICON
  // places), then clicks it; false when the bar did not show.
  bool click_icon(QPoint icon) const;
  // Right-clicks the pet at pet, waits for its menu and presses keys in it (xdotool key
  // names, e.g. "Up", "Return"); false when no menu opened.
  bool choose_in_pet_menu(const QStringList& keys, QPoint pet = {PET_X, PET_Y}) const;

  std::unique_ptr<XSession> session;
};

// The smallest rectangle inside area holding every pixel that differs from the pixel at
// background (a spot of bare desktop); empty when there is none.
QRect drawn_bounds(const QImage& shot, const QRect& area, QPoint background);

}  // namespace vexling::e2e
