#include "ui/screen_watch.h"

#include <QGuiApplication>
#include <QScreen>

namespace vexling {

ScreenWatch::ScreenWatch(std::function<void()> on_change) : _on_change(std::move(on_change)) {
  for (QScreen* screen : QGuiApplication::screens()) _watch(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    _watch(screen);
    _changed();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenWatch::_changed);
}

void ScreenWatch::_watch(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &ScreenWatch::_changed);
  connect(screen, &QScreen::availableGeometryChanged, this, &ScreenWatch::_changed);
}

void ScreenWatch::_changed() {
  // Queued: a removed screen is still listed while its signal runs, and one unplugging
  // reports several changes.
  if (_pending) return;
  _pending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        _pending = false;
        _on_change();
      },
      Qt::QueuedConnection);
}

}  // namespace vexling
