#include "desktop_case.h"

#include "core/user_db.h"
#include "support/temp_dir.h"

#include <QStandardPaths>

namespace vexling::e2e {

DesktopCase::DesktopCase() {
  std::filesystem::create_directories(data());
  std::filesystem::create_directories(runtime());
  std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
}

void DesktopCase::SetUp() {
  if (compositor() && QStandardPaths::findExecutable("xcompmgr").isEmpty()) {
    GTEST_SKIP() << "xcompmgr is not installed";
  }
  session =
      std::make_unique<XSession>(XSession::Options{.compositor = compositor(), .screen = screen});
  if (seed_onboarded_user) {
    std::filesystem::create_directories(data());
    testing::ScopedEnv env("VEXLING_DATA_DIR", data().string());
    UserDB db;
    db.update_onboarding(db.get_or_create_user(), 0, 2, 2);  // multiplier 1.0
  }
}

QString DesktopCase::program_window_of_size(int width, int height) const {
  const auto found =
      session->tool("xdotool", {"search", "--onlyvisible", "--classname", "^vexling$"}).out;
  for (const QString& id : QString::fromStdString(found).split('\n', Qt::SkipEmptyParts)) {
    const auto g = session->geometry(id.trimmed());
    if (g && g->width == width && g->height == height) return id.trimmed();
  }
  return {};
}

QRect drawn_bounds(const QImage& shot, const QRect& area, QPoint background) {
  const QRgb desktop = shot.pixel(background) & RGB_MASK;
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((shot.pixel(x, y) & RGB_MASK) != desktop) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

}  // namespace vexling::e2e
