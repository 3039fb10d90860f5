/*
 * Asks the shell at a fixed interval whether a full-screen window is in front on the pet's
 * monitor, and reports changes. start stores the window and the callback before the first poll,
 * which may run the callback before start returns. _fullscreen holds the last answer and begins
 * false, so a first false is not reported. The pet window is not owned and must outlive the
 * polling.
 */
#include "platform/fullscreen_watch.h"

#include <QTimer>
#include <QWindow>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace vexling::platform {
namespace {

// The shell tells no one when its notification state changes: it is asked once a second.
constexpr int POLL_MS = 1000;

class WinFullscreenWatch final : public FullscreenWatch {
 public:
  bool start(QWindow& pet, Changed on_change) override {
    _pet = &pet;
    _on_change = std::move(on_change);
    // The timer is a member, so it stops with the watch and the captured this never dangles.
    QObject::connect(&_timer, &QTimer::timeout, [this] { poll(); });
    _timer.start(POLL_MS);
    poll();
    return true;
  }

 private:
  void poll() {
    const bool fullscreen = fullscreen_over_pet();
    if (fullscreen == _fullscreen) return;
    _fullscreen = fullscreen;
    _on_change(fullscreen);
  }

  bool fullscreen_over_pet() const {
    const HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    if (process == GetCurrentProcessId()) return _fullscreen;  // one of the pet's dialogs
    QUERY_USER_NOTIFICATION_STATE state{};
    if (FAILED(SHQueryUserNotificationState(&state))) return false;
    if (state != QUNS_BUSY && state != QUNS_RUNNING_D3D_FULL_SCREEN &&
        state != QUNS_PRESENTATION_MODE) {
      return false;
    }
    // The shell's state does not say which monitor is meant, so a full-screen window on a monitor
    // other than the pet's is ruled out here.
    const auto pet = reinterpret_cast<HWND>(_pet->winId());
    return MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST) ==
           MonitorFromWindow(pet, MONITOR_DEFAULTTONEAREST);
  }

  QWindow* _pet = nullptr;
  Changed _on_change;
  QTimer _timer;
  bool _fullscreen = false;
};

}  // namespace

std::unique_ptr<FullscreenWatch> make_fullscreen_watch() {
  return std::make_unique<WinFullscreenWatch>();
}

}  // namespace vexling::platform
