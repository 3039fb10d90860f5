// Global hotkey on Windows through a low-level keyboard hook on its own thread. The hook
// always passes the key on (CallNextHookEx) and returns at once, as the system requires.
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/keyboard_listener.h"

namespace vexling::platform {

namespace {

class WinKeyboardListener;
std::atomic<WinKeyboardListener*> g_active{nullptr};  // the hook procedure has no context

bool held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

class WinKeyboardListener final : public KeyboardListener {
 public:
  ~WinKeyboardListener() override { stop(); }

  void start(const Hotkey& hotkey, Trigger on_trigger) override {
    stop();
    _hotkey = hotkey;
    _trigger = std::move(on_trigger);
    _vk = hotkey.function_key > 0 ? VK_F1 + hotkey.function_key - 1
                                  : (hotkey.letter == 'x' ? 'X' : 'Q');
    g_active = this;
    std::atomic<int> ready{0};  // 1 hooked, -1 failed
    _thread = std::thread([this, &ready] {
      _thread_id = GetCurrentThreadId();
      // The thread's message queue must exist before stop() may post WM_QUIT to it.
      MSG msg;
      PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
      HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &WinKeyboardListener::hook_proc,
                                     GetModuleHandleW(nullptr), 0);
      ready = hook != nullptr ? 1 : -1;
      if (hook == nullptr) return;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      }
      UnhookWindowsHookEx(hook);
    });
    while (ready == 0) std::this_thread::yield();
    if (ready < 0) {
      _thread.join();
      g_active = nullptr;
      throw std::runtime_error("cannot install a low-level keyboard hook");
    }
  }

  void stop() override {
    if (!_thread.joinable()) return;
    PostThreadMessageW(_thread_id, WM_QUIT, 0, 0);
    _thread.join();
    g_active = nullptr;
  }

 private:
  static LRESULT CALLBACK hook_proc(int code, WPARAM wparam, LPARAM lparam) {
    WinKeyboardListener* self = g_active;
    if (code == HC_ACTION && self != nullptr && (wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN)) {
      const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
      if (static_cast<int>(info->vkCode) == self->_vk &&
          hotkey_fires(self->_hotkey, held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU),
                       held(VK_LWIN) || held(VK_RWIN))) {
        self->_trigger();
      }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  Hotkey _hotkey;
  Trigger _trigger;
  int _vk = VK_F1;
  DWORD _thread_id = 0;
  std::thread _thread;
};

}  // namespace

std::unique_ptr<KeyboardListener> make_keyboard_listener() {
  return std::make_unique<WinKeyboardListener>();
}

}  // namespace vexling::platform
