#pragma once
// A private X display for one test: Xvfb on a display number it picks itself, openbox as
// the window manager, and optionally xcompmgr as the compositor. Everything started here
// is stopped by the destructor.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct xcb_connection_t;

namespace vexling::e2e {

struct ToolResult {
  int exit_code = -1;  // -1: did not end normally
  std::string out;
  std::string err;
};

// Runs a program to its end (killed after timeout_ms) and returns what it printed.
ToolResult run_tool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    int timeout_ms = 10000);

// Polls done() every 20 ms until it is true or timeout_ms passed; returns its last answer.
bool wait_until(const std::function<bool()>& done, int timeout_ms);

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class XSession {
 public:
  struct Options {
    bool compositor = false;
    QString screen = QStringLiteral("1280x1024x24");  // Xvfb's -screen 0 argument
  };
  explicit XSession(Options options);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // The environment of a program on this display (no session bus).
  QProcessEnvironment env() const;
  ToolResult tool(const QString& program, const QStringList& args, int timeout_ms = 10000) const;

  // The whole screen as the user sees it.
  QImage screenshot() const;
  // A part of it, straight from the server: fast enough to sample many times a second.
  QImage grab(const QRect& area) const;
  // The visible window whose title is exactly title, or empty.
  QString find_window(const QString& title) const;
  std::optional<Geometry> geometry(const QString& window) const;
  // The top-level window (the window manager's frame for a managed one, the root over the
  // bare desktop) that the pointer meets at a screen position.
  QString window_at(int x, int y) const;
  bool compositor_running() const;
  // Starts or stops xcompmgr while programs run; true once the selection says so.
  bool start_compositor();
  bool stop_compositor();
  // Focuses the window and presses Alt+F4, which openbox turns into a close request, as a
  // user would. False when the window never got the focus or is still there after three
  // attempts.
  bool close_window(const QString& window) const;

 private:
  bool window_manager_ready() const;
  std::unique_ptr<QProcess> start(const QString& program, const QStringList& args) const;

  QString _display;
  std::unique_ptr<QProcess> _server;
  std::unique_ptr<QProcess> _window_manager;
  std::unique_ptr<QProcess> _compositor;
};

// Counts the windows made on a display from its construction on, by size. The toolkit
// makes a top-level window at its size (a window manager's frame starts at 1 x 1), so a
// size names a kind of dialog, and a dialog shown again counts again.
class CreatedWindows {
 public:
  explicit CreatedWindows(const XSession& session);
  ~CreatedWindows();
  CreatedWindows(const CreatedWindows&) = delete;
  CreatedWindows& operator=(const CreatedWindows&) = delete;
  // Every window of this size made until the server handled this call.
  int count(int width, int height);

 private:
  xcb_connection_t* _connection;
  std::map<std::pair<int, int>, int> _made;
};

}  // namespace vexling::e2e
