/*
 * Brings up a private X display and lets a case drive and inspect it. Start-up has a fixed order:
 * Xvfb gives the display number that all later steps need, openbox must be managing windows before
 * the root is coloured, and the optional compositor comes last. Many operations run a command-line
 * tool in the environment from env(), while pixel grabs and the readiness checks open a short xcb
 * connection of their own. Waiting is done by polling or by blocking QProcess calls, without an
 * event loop. CreatedWindows stands apart: it keeps one connection open and tallies the creation
 * events that arrive on it.
 */
#include "x_session.h"

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace vexling::e2e {

ToolResult run_tool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                    int timeout_ms) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  ToolResult result;
  // A program that cannot be started gives exit code -1 and empty output, so callers need no
  // separate error path.
  if (!process.waitForStarted(timeout_ms)) return result;
  // After a timeout the exit code stays -1, but whatever was printed before the kill is still
  // returned.
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished();
  } else if (process.exitStatus() == QProcess::NormalExit) {
    result.exit_code = process.exitCode();
  }
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // One more look after the deadline, since the condition may have come true during the last
    // sleep. This also means done() runs at least once, even with a timeout of 0.
    if (timer.elapsed() > timeout_ms) return done();
    QThread::msleep(20);
  }
  return true;
}

std::unique_ptr<QProcess> XSession::start(const QString& program, const QStringList& args) const {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(env());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(program, args);
  if (!process->waitForStarted(10000)) {
    throw std::runtime_error("cannot start " + program.toStdString());
  }
  return process;
}

namespace {

// A display number no other X server on this machine uses. Servers of other users or
// containers may hide their lock files from us, but their listening sockets show in
// /proc/net/unix (the abstract ones are shared across file-system views): a client asking
// for a number in use would reach that server instead of ours.
bool display_in_use(int number) {
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  std::ifstream sockets("/proc/net/unix");
  for (std::string line; std::getline(sockets, line);) {
    // The name must end the line: X100 is also found inside a line ending in X1001, but there the
    // match stops one character short and is refused. An abstract socket, listed with an @ before
    // the path, still matches.
    const auto at = line.rfind(name);
    if (at != std::string::npos && at + name.size() == line.size()) return true;
  }
  return std::filesystem::exists(name) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock");
}

}  // namespace

XSession::XSession(Options options) {
  // A random start in a high range keeps parallel cases apart; a server that cannot take its
  // number ends at once and the next one is tried.
  std::random_device seed;
  // The start lies between 100 and 899 and at most 100 numbers are tried, so the highest possible
  // one is 998.
  const int first = 100 + static_cast<int>(seed() % 800);
  for (int number = first; number < first + 100 && _display.isEmpty(); ++number) {
    if (display_in_use(number)) continue;
    _server = std::make_unique<QProcess>();
    _server->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd: the number is printed once the server accepts connections.
    _server->start("Xvfb", {":" + QString::number(number), "-displayfd", "1", "-screen", "0",
                            options.screen, "-nolisten", "tcp", "+extension", "Composite"});
    QByteArray ready;
    // The number may arrive in pieces, so reading goes on up to the newline. The wait returns
    // false when the server ends or stays silent for 10 seconds, which leaves ready incomplete and
    // sends the loop to the next number.
    while (!ready.contains('\n') && _server->waitForReadyRead(10000)) {
      ready += _server->readAllStandardOutput();
    }
    if (ready.trimmed() == QByteArray::number(number)) {
      _display = ":" + QString::number(number);
    } else {
      _server->kill();
      _server->waitForFinished(3000);
    }
  }
  // The destructor does not run when the constructor throws. Children started so far end through
  // their unique_ptr members, because destroying a running QProcess kills it.
  if (_display.isEmpty()) throw std::runtime_error("Xvfb did not start");

  _window_manager = start("openbox", {"--sm-disable"});
  if (!wait_until([&] { return window_manager_ready(); }, 15000)) {
    throw std::runtime_error("openbox did not start on " + _display.toStdString());
  }
  tool("xsetroot", {"-solid", "#204060"});  // after openbox, which paints the root black
  if (options.compositor && !start_compositor()) throw std::runtime_error("xcompmgr did not start");
}

bool XSession::start_compositor() {
  // A compositor that was started before is kept, so a second call only waits for the selection.
  if (!_compositor) _compositor = start("xcompmgr", {});
  return wait_until([&] { return compositor_running(); }, 10000);
}

bool XSession::stop_compositor() {
  if (_compositor) {
    _compositor->terminate();
    if (!_compositor->waitForFinished(3000)) _compositor->kill();
    _compositor->waitForFinished(3000);
    _compositor.reset();
  }
  // The server drops the selection when its owner's connection closes, so this waits for the
  // effect that programs on the display see, not just for the process to end.
  return wait_until([&] { return !compositor_running(); }, 10000);
}

XSession::~XSession() {
  // Reverse order of the start: the clients go before the server they are connected to.
  for (auto* process : {_compositor.get(), _window_manager.get(), _server.get()}) {
    if (!process) continue;
    process->terminate();
    if (!process->waitForFinished(3000)) {
      process->kill();
      process->waitForFinished(3000);
    }
  }
}

// Starts from the test's own environment, then pins Qt programs to this display. Without the xcb
// platform and the removal of WAYLAND_DISPLAY, a program could open on the desktop the tests are
// run from.
QProcessEnvironment XSession::env() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", _display);
  env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.remove("WAYLAND_DISPLAY");
  return env;
}

ToolResult XSession::tool(const QString& program, const QStringList& args, int timeout_ms) const {
  return run_tool(program, args, env(), timeout_ms);
}

QImage XSession::screenshot() const {
  QProcess process;
  process.setProcessEnvironment(env());
  process.start("import", {"-window", "root", "png:-"});
  process.waitForFinished(20000);
  // When import fails there is no PNG to read and the result is a null image.
  return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

// Returns a null image when the display cannot be reached or the server refuses the request, as it
// does for an area that reaches past the screen edge. Callers have to check for that.
QImage XSession::grab(const QRect& area) const {
  xcb_connection_t* connection = xcb_connect(_display.toLatin1().constData(), nullptr);
  QImage image;
  if (!xcb_connection_has_error(connection)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    auto* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                      static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                      static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()),
                      ~0u),
        nullptr);
    // A 24-bit screen delivers 32 bits a pixel, as QImage::Format_RGB32 holds them.
    if (reply && xcb_get_image_data_length(reply) == area.width() * area.height() * 4) {
      // The QImage only wraps the reply's memory, so copy() must take the pixels before the reply
      // is freed below. An area of 160 x 160 has to deliver 102400 bytes to get here.
      image = QImage(xcb_get_image_data(reply), area.width(), area.height(), QImage::Format_RGB32)
                  .copy();
    }
    std::free(reply);
  }
  xcb_disconnect(connection);
  return image;
}

QString XSession::find_window(const QString& title) const {
  // xdotool reads the title as a regular expression: the anchors rule out longer titles, but
  // special characters in it would not be taken literally.
  const auto found = tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).out;
  // One id is printed per line and the first is taken; no match prints nothing and gives an empty
  // string.
  return QString::fromStdString(found).section('\n', 0, 0).trimmed();
}

std::optional<Geometry> XSession::geometry(const QString& window) const {
  const auto info = tool("xwininfo", {"-id", window});
  // xwininfo fails for a window that no longer exists, and close_window relies on this empty
  // result to see that the window has gone.
  if (info.exit_code != 0) return std::nullopt;
  Geometry g;
  const auto field = [&](const char* name) {
    const auto at = info.out.find(name);
    if (at == std::string::npos) throw std::runtime_error(std::string("xwininfo: no ") + name);
    // atoi skips the blanks after the label and stops at the line's end, so "Width:  160" gives
    // 160.
    return std::atoi(info.out.c_str() + at + std::char_traits<char>::length(name));
  };
  g.x = field("Absolute upper-left X:");
  g.y = field("Absolute upper-left Y:");
  g.width = field("Width:");
  g.height = field("Height:");
  return g;
}

QString XSession::window_at(int x, int y) const {
  // This really moves the pointer and leaves it there. --sync waits for the move, so the query
  // below answers for the new position.
  tool("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y)});
  const auto shell = tool("xdotool", {"getmouselocation", "--shell"}).out;
  const auto at = shell.find("WINDOW=");
  if (at == std::string::npos) return {};
  return QString::fromStdString(shell.substr(at + 7)).section('\n', 0, 0).trimmed();
}

bool XSession::close_window(const QString& window) const {
  // Right after a window appears the window manager may not treat it as focused yet even
  // though it is reported active, and drops the Alt+F4: press again until the window goes.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Activation is requested again on every poll and then checked, because the key press below
    // goes to whichever window has the focus.
    const bool focused = wait_until(
        [&] {
          tool("xdotool", {"windowactivate", "--sync", window});
          return QString::fromStdString(tool("xdotool", {"getactivewindow"}).out).trimmed() ==
                 window;
        },
        10000);
    if (!focused) return false;
    tool("xdotool", {"key", "alt+F4"});
    if (wait_until([&] { return !geometry(window); }, 5000)) return true;
  }
  return false;
}

bool XSession::window_manager_ready() const {
  // openbox drops map requests that come while it is still starting, so the only sure sign
  // is a window of ours that it takes over (reparents into its frame).
  xcb_connection_t* connection = xcb_connect(_display.toLatin1().constData(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_window_t probe = xcb_generate_id(connection);
  // No attributes are set, so override-redirect stays off; with it on, a window manager would
  // leave the probe alone and it would never be reparented.
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_map_window(connection, probe);
  xcb_flush(connection);
  // Each probe gets one second. If its map request was dropped, the constructor's outer wait calls
  // again and maps a fresh one.
  const bool managed = wait_until(
      [&] {
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, probe), nullptr);
        const bool reparented = tree && tree->parent != root;
        std::free(tree);
        return reparented;
      },
      1000);
  xcb_destroy_window(connection, probe);
  xcb_disconnect(connection);
  return managed;
}

bool XSession::compositor_running() const {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(_display.toLatin1().constData(), &screen);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  // A compositing manager announces itself by owning a selection named after its screen,
  // _NET_WM_CM_S0 for screen 0. Asking for the owner therefore works for any compositor, not only
  // the one started here.
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  auto* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
      nullptr);
  bool owned = false;
  if (atom) {
    auto* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
  }
  std::free(atom);
  xcb_disconnect(connection);
  return owned;
}

CreatedWindows::CreatedWindows(const XSession& session)
    : _connection(xcb_connect(session.env().value("DISPLAY").toLatin1().constData(), nullptr)) {
  if (xcb_connection_has_error(_connection)) {
    // Disconnected by hand because the destructor does not run after a throw from the constructor,
    // and xcb wants even a failed connection released.
    xcb_disconnect(_connection);
    throw std::runtime_error("cannot reach the display");
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
  // On the root this reports direct children only, so windows nested inside a dialog are not
  // counted. Several clients may select it at once, so it does not clash with the window manager.
  const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(_connection, root, XCB_CW_EVENT_MASK, &events);
  // The answer shows that the server has handled the event mask, so a window made right after
  // construction is already counted.
  std::free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
}

CreatedWindows::~CreatedWindows() { xcb_disconnect(_connection); }

int CreatedWindows::count(int width, int height) {
  // A round trip: every event the server sent before answering it is here.
  std::free(xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
  while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
      const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
      // Every size is tallied, not just the one asked for: the events are used up here, and a
      // later call for another size must still find its windows.
      ++_made[{created->width, created->height}];
    }
    std::free(event);
  }
  // The total runs from construction, so a caller interested in one step compares the counts
  // before and after it. A size never seen gives 0.
  return _made[{width, height}];
}

}  // namespace vexling::e2e
