// The chat hotkey: a shortcut on the main window (while the pet has the keyboard focus) and
// the global listener (whatever window has it).
#include <QKeySequence>
#include <cstdio>
#include <exception>

#include "app/vexling_app.h"
#include "core/hotkey.h"
#include "util/report_failure.h"

namespace vexling {

void VexlingApp::_setup_hotkey(const std::string& hotkey_name) {
  _stop_hotkey_listener();
  const Hotkey hotkey = parse_hotkey(hotkey_name);

  // Exactly one key opens the chat: the previous hotkey's binding goes with it.
  delete _hotkey_shortcut;
  const std::string sequence = hotkey_sequence_text(hotkey);
  _hotkey_shortcut = new QShortcut(QKeySequence(QString::fromStdString(sequence)), _root.get());
  connect(_hotkey_shortcut, &QShortcut::activated, this, &VexlingApp::_on_hotkey_trigger);

  auto listener = platform::make_keyboard_listener();
  try {
    // The trigger runs on the listener's thread: it only queues the work for this one.
    listener->start(hotkey, [this] {
      QMetaObject::invokeMethod(this, &VexlingApp::_on_hotkey_trigger, Qt::QueuedConnection);
    });
    _hotkey_listener = std::move(listener);
  } catch (const std::exception& error) {
    std::printf("热键监听启动失败，改用窗口内快捷键：%s\n", error.what());
    std::fflush(stdout);
  }
}

void VexlingApp::_restart_hotkey(const std::string& new_hotkey) { _setup_hotkey(new_hotkey); }

void VexlingApp::_on_hotkey_trigger() { _on_chat(); }

void VexlingApp::_stop_hotkey_listener() {
  if (!_hotkey_listener) return;
  report_failure("stopping the hotkey listener failed", [&] { _hotkey_listener->stop(); });
  _hotkey_listener.reset();
}

}  // namespace vexling
