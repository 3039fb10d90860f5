#include <windows.h>

#include <tlhelp32.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <atomic>
#include <functional>
#include <vector>

#include "platform/keyboard_listener.h"
#include "send_keys.h"

namespace vexling::testing {
namespace {

using platform::KeyboardListener;

int threads_of_this_process() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

// The process's open handles, from the system-wide handle table: GetProcessHandleCount
// gives 0 under Wine.
int handles_of_this_process() {
  struct Entry {
    USHORT process;
    USHORT back_trace;
    UCHAR type;
    UCHAR attributes;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  struct Table {
    ULONG count;
    Entry entries[1];
  };
  constexpr auto SYSTEM_HANDLE_INFORMATION = static_cast<SYSTEM_INFORMATION_CLASS>(16);
  std::vector<char> buffer(1 << 20);
  ULONG needed = 0;
  NTSTATUS status;
  while ((status = NtQuerySystemInformation(SYSTEM_HANDLE_INFORMATION, buffer.data(),
                                            static_cast<ULONG>(buffer.size()), &needed)) ==
         static_cast<NTSTATUS>(0xC0000004L)) {  // STATUS_INFO_LENGTH_MISMATCH
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return -1;
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  const auto self = static_cast<USHORT>(GetCurrentProcessId());
  int count = 0;
  for (ULONG i = 0; i < table->count; ++i) {
    if (table->entries[i].process == self) ++count;
  }
  return count;
}

// Who holds the keyboard, for a failure message.
std::string foreground_window() {
  const HWND window = GetForegroundWindow();
  if (window == nullptr) return "nobody";
  char name[256] = {};
  GetClassNameA(window, name, sizeof(name));
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return std::string(name) + " of process " + std::to_string(process) +
         (process == GetCurrentProcessId() ? " (this one)" : "");
}

// Counts the presses of one key the line edit receives.
class KeyCounter : public QObject {
 public:
  explicit KeyCounter(int key) : _key(key) {}
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == _key) {
      ++count;
    }
    return false;
  }

 private:
  int _key;
};

// The low-level hook against keys sent with SendInput, typed into a focused line edit. A
// key reaches the window only after the hook has seen it (the system calls the hook before
// it queues the key), so once a marker typed last shows in the line edit, the hook has
// handled every key before it: then its count of triggers is final.
class KeyboardHook : public ::testing::Test {
 protected:
  void SetUp() override {
    _edit.show();
    // Asked again while waiting: a request made before the window is mapped can be lost.
    ASSERT_TRUE(wait_until([this] {
      _edit.activateWindow();
      return QApplication::focusWidget() == &_edit;
    })) << "the line edit never got the keyboard focus; the foreground is "
        << foreground_window();
  }
  void TearDown() override { _listener->stop(); }

  // Polls while the event loop runs, for at most a few seconds.
  static bool wait_until(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
      if (timer.elapsed() > 5000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  void start(const Hotkey& hotkey) {
    _listener->start(hotkey, [this] { ++_fired; });
  }

  // Types the chords, then the marker 'Z', and waits until the marker arrives.
  ::testing::AssertionResult type(const std::vector<std::vector<WORD>>& chords) {
    for (const auto& chord : chords) {
      if (!send_chord(chord)) return ::testing::AssertionFailure() << "SendInput refused a chord";
    }
    if (!send_chord({'Z'})) return ::testing::AssertionFailure() << "SendInput refused 'Z'";
    if (!wait_until([this] { return _edit.text().endsWith('z'); })) {
      return ::testing::AssertionFailure()
             << "the marker never arrived: \"" << _edit.text().toStdString() << '"';
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<KeyboardListener> _listener = platform::make_keyboard_listener();
  std::atomic<int> _fired{0};
  QLineEdit _edit;
};

TEST_F(KeyboardHook, FiresOnlyForItsOwnChord) {
  const struct {
    const char* hotkey;
    std::vector<std::vector<WORD>> chords;
    int fires;
  } cases[] = {
      {"ctrl+q",
       {{'Q'},
        {VK_CONTROL, VK_SHIFT, 'Q'},
        {VK_CONTROL, VK_MENU, 'Q'},
        {VK_CONTROL, 'X'},
        {VK_F1},
        {VK_CONTROL, 'Q'}},
       1},
      {"ctrl+shift+x", {{VK_CONTROL, 'X'}, {VK_SHIFT, 'X'}, {VK_CONTROL, VK_SHIFT, 'X'}}, 1},
      // A function key fires whatever modifiers are held.
      {"f5", {{VK_F4}, {VK_F6}, {VK_F5}, {VK_CONTROL, VK_F5}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hotkey);
    _fired = 0;
    start(parse_hotkey(c.hotkey));
    ASSERT_TRUE(type(c.chords));
    EXPECT_EQ(_fired, c.fires);
    _listener->stop();
  }
}

TEST_F(KeyboardHook, TheKeyStillReachesTheFocusedWindow) {
  KeyCounter f2(Qt::Key_F2);
  _edit.installEventFilter(&f2);
  start(parse_hotkey("f2"));

  ASSERT_TRUE(type({{'A'}, {VK_F2}, {'B'}}));
  EXPECT_EQ(_edit.text(), "abz");
  EXPECT_EQ(f2.count, 1);  // the hotkey itself is passed on too
  EXPECT_EQ(_fired, 1);
}

TEST_F(KeyboardHook, StartsAndStopsTwentyTimesWithoutLeaking) {
  constexpr int ROUNDS = 20;
  start(parse_hotkey("f3"));  // the first start may set up what the process keeps
  _listener->stop();
  const int threads = threads_of_this_process();
  const int handles = handles_of_this_process();
  ASSERT_GT(handles, 0) << "the system gives no handle table";

  for (int i = 0; i < ROUNDS; ++i) {
    start(parse_hotkey("f3"));
    _listener->stop();
  }
  // Wine now and then opens one handle of its own on the way; a leak shows once per round.
  EXPECT_LT(threads_of_this_process() - threads, ROUNDS);
  EXPECT_LT(handles_of_this_process() - handles, ROUNDS);
  // A hook left behind by any round would fire a second time here.
  start(parse_hotkey("f3"));
  ASSERT_TRUE(type({{VK_F3}}));
  EXPECT_EQ(_fired, 1);
}

}  // namespace
}  // namespace vexling::testing
