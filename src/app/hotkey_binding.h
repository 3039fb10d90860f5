#pragma once
// The chat hotkey: a shortcut on the main window (while the pet has the keyboard focus) and
// the global listener (whatever window has it). Setting another key replaces both.

#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace vexling {

namespace platform {
class KeyboardListener;
}

class HotkeyBinding : public QObject {
  Q_OBJECT

 public:
  using ListenerFactory = std::function<std::unique_ptr<platform::KeyboardListener>()>;

  // on_trigger runs on the GUI thread for every press. make_listener: the desktop's own
  // listener unless a test gives another.
  HotkeyBinding(QWidget& window, std::function<void()> on_trigger,
                ListenerFactory make_listener = {});
  ~HotkeyBinding() override;

  // Binds the key of the name (see core/hotkey.h), replacing the binding and the listener
  // of an earlier call; without a global listener the shortcut alone serves.
  void set(const std::string& hotkey_name);
  // Stops the global listener, if one runs.
  void stop_listener();

  bool listening() const { return _listener != nullptr; }

 private:
  QWidget& _window;
  std::function<void()> _on_trigger;
  ListenerFactory _make_listener;
  QPointer<QShortcut> _shortcut;  // owned by the window
  std::unique_ptr<platform::KeyboardListener> _listener;
};

}  // namespace vexling
