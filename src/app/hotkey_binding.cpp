/*
 * Keeps a window shortcut and a global listener bound to the same key, both ending in _on_trigger
 * on this object's thread. Setting a key stops the old listener, swaps the shortcut, then tries to
 * start a new listener; if that throws, the shortcut stays in place.
 */
#include "app/hotkey_binding.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <utility>

#include "core/hotkey.h"
#include "platform/keyboard_listener.h"
#include "util/report_failure.h"

namespace vexling {

HotkeyBinding::HotkeyBinding(QWidget& window, std::function<void()> on_trigger,
                             ListenerFactory make_listener)
    : _window(window),
      _on_trigger(std::move(on_trigger)),
      _make_listener(make_listener ? std::move(make_listener) : platform::make_keyboard_listener) {}

// The listener's callback holds this, so it is stopped before the members go.
HotkeyBinding::~HotkeyBinding() { stop_listener(); }

void HotkeyBinding::set(const std::string& hotkey_name) {
  stop_listener();
  const Hotkey hotkey = parse_hotkey(hotkey_name);

  // Exactly one key opens the chat: the previous hotkey's binding goes with it.
  delete _shortcut;
  const std::string sequence = hotkey_sequence_text(hotkey);
  _shortcut = new QShortcut(QKeySequence(QString::fromStdString(sequence)), &_window);
  connect(_shortcut, &QShortcut::activated, this, [this] { _on_trigger(); });

  auto listener = _make_listener();
  try {
    // The trigger runs on the listener's thread: it only queues the work for this one.
    listener->start(hotkey, [this] {
      // With this as the context object, Qt drops a queued call whose HotkeyBinding was destroyed
      // before it ran.
      QMetaObject::invokeMethod(
          this, [this] { _on_trigger(); }, Qt::QueuedConnection);
    });
    // Kept only once start has returned, so listening() stays false after a failed start.
    _listener = std::move(listener);
  } catch (const std::exception& error) {
    std::printf("热键监听启动失败，改用窗口内快捷键：%s\n", error.what());
    std::fflush(stdout);
  }
}

void HotkeyBinding::stop_listener() {
  if (!_listener) return;
  report_failure("stopping the hotkey listener failed", [&] { _listener->stop(); });
  _listener.reset();
}

}  // namespace vexling
