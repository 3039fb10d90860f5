/*
 * Runs the program on a copy of the seeded database, moves the pet about and reports the
 * rectangles of the windows that open around it. The state is shared between steps: start sets
 * window, drag_pet_to keeps pet_window at the pet window's top left corner, and open_from_hover
 * aims from that corner and leaves the id of what it opened in opened_last. complain_for_bubble
 * types into that window, so the chat has to be opened first. bubble_above calculates a bubble's
 * rectangle from the pet's position, without touching the display.
 */
#include "placement_case.h"

namespace vexling::e2e {
namespace {
QString num(int v) { return QString::number(v); }
}  // namespace

void PlacementCase::start(int run, const std::map<QString, QString>& extra_env) {
  const std::filesystem::path folder = data() / ("run" + std::to_string(run));
  std::filesystem::create_directories(folder);
  // Throws if the target already exists, so every start within a case needs a run number of its
  // own. The seeded file itself stays unchanged for the next run.
  std::filesystem::copy_file(data() / "vexling.db", folder / "vexling.db");
  app = std::make_unique<VexlingProcess>(*session, folder, runtime(), extra_env);
  window = app->wait_for_window(30000);
  // A failed ASSERT returns from start only, so the caller has to check for a fatal failure before
  // going on.
  ASSERT_FALSE(window.isEmpty()) << app->errors();
}

std::optional<QRect> PlacementCase::rect_of(const QString& id) const {
  const auto g = session->geometry(id);
  if (!g) return std::nullopt;
  return QRect(g->x, g->y, g->width, g->height);
}

bool PlacementCase::drag_pet_to(QPoint to) {
  const QPoint from = pet_window + QPoint(80, 80);
  const QPoint end = to + QPoint(80, 80);
  QStringList args{"mousemove", num(from.x()), num(from.y()), "sleep", "0.2", "mousedown", "1"};
  for (int i = 1; i <= 6; ++i) {
    // The last step lands exactly on end. A drag from (800, 400) to (860, 430) moves the pointer
    // by (10, 5) each time.
    const QPoint at = from + (end - from) * i / 6;
    args << "mousemove" << num(at.x()) << num(at.y()) << "sleep"
         << "0.03";
  }
  args << "mouseup"
       << "1";
  session->tool("xdotool", args);
  // Set before the wait, so after a false result it holds the requested place, not necessarily the
  // real one.
  pet_window = to;
  return wait_until(
      [&] {
        const auto r = rect_of(window);
        return r && r->topLeft() == to;
      },
      5000);
}

QStringList PlacementCase::other_windows(const QStringList& known) const {
  const auto found =
      session->tool("xdotool", {"search", "--onlyvisible", "--classname", "^vexling$"}).out;
  QStringList others;
  for (const QString& id : QString::fromStdString(found).split('\n', Qt::SkipEmptyParts)) {
    const QString trimmed = id.trimmed();
    if (trimmed != window && !known.contains(trimmed)) others << trimmed;
  }
  return others;
}

std::optional<QRect> PlacementCase::open_from_hover(QPoint spot, QSize size) {
  // Taken once, before the first attempt, so a window that opens late from an earlier click still
  // counts as new.
  const QStringList before = other_windows();
  const QPoint pet = pet_window + QPoint(80, 80);
  const QPoint target = pet_window + spot;
  std::optional<QRect> opened;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    // A little apart each time: the toolkit drops a move to the spot it saw last.
    session->tool("xdotool",
                  {"mousemove", num(pet.x() + attempt % 3), num(pet.y()), "sleep", "0.1",
                   "mousemove", num(target.x()), num(target.y()), "sleep", "0.05", "click", "1"});
    wait_until(
        [&] {
          for (const QString& id : other_windows(before)) {
            const auto r = rect_of(id);
            // An empty size accepts any new window. If several match in one pass, the last one
            // listed wins, and opened and opened_last always describe the same window.
            if (r && (size.isEmpty() || r->size() == size)) {
              opened = r;
              opened_last = id;
            }
          }
          return opened.has_value();
        },
        500);
  }
  return opened;
}

std::optional<QRect> PlacementCase::complain_for_bubble() {
  const QStringList before = other_windows();
  // Into the text box, as a user would.
  const auto chat = rect_of(opened_last);
  if (!chat) return std::nullopt;
  const bool focused = wait_until(
      [&] {
        // Clicks again on each poll until the chat is the active window, as typed keys would
        // otherwise go elsewhere.
        session->tool("xdotool",
                      {"mousemove", num(chat->x() + 150), num(chat->y() + 70), "click", "1"});
        return QString::fromStdString(session->tool("xdotool", {"getactivewindow"}).out)
                   .trimmed() == opened_last;
      },
      3000);
  if (!focused) return std::nullopt;
  session->tool("xdotool", {"type", "--delay", "5", "boss"});  // type takes every argument
  session->tool("xdotool", {"key", "ctrl+Return"});
  std::optional<QRect> bubble;
  wait_until(
      [&] {
        for (const QString& id : other_windows(before)) {
          const auto r = rect_of(id);
          // A new window of exactly 320 x 150 is not taken for the bubble.
          if (r && r->size() != QSize(320, 150)) bubble = r;
        }
        return bubble.has_value();
      },
      5000);
  return bubble;
}

QRect bubble_above(QPoint pet_window, QSize bubble) {
  const QPoint pet = pet_window + QPoint(80, 80);
  const int box_width = bubble.width() - 30;
  const int box_height = bubble.height() - 20;
  // The box is the window less 30 px in width and 20 px in height; its centre lies 10 px left of
  // the pet's centre and 70 px above it. For a pet window at (800, 400) and a 230 x 100 bubble,
  // the box is 200 x 80 and the result starts at (770, 370).
  return {QPoint(pet.x() - box_width / 2 - 10, pet.y() - box_height / 2 - 70), bubble};
}

}  // namespace vexling::e2e
