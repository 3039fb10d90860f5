#pragma once
// Calls back once per turn of the event loop after the screens changed: a monitor plugged
// in or out, a new resolution, a panel that moved.

#include <QObject>
#include <functional>

class QScreen;

namespace vexling {

class ScreenWatch : public QObject {
  Q_OBJECT

 public:
  explicit ScreenWatch(std::function<void()> on_change);

 private:
  void _watch(QScreen* screen);
  void _changed();

  std::function<void()> _on_change;
  bool _pending = false;
};

}  // namespace vexling
