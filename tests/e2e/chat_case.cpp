/*
 * Drives the program from outside, as a user would, with xdotool and xclip, and reads the outcome
 * from the screen, the database file and the journal. start comes first, since the other helpers
 * use the window, process and counter it sets up. A complaint then goes from xev's focus through
 * the hotkey, the dialog and the clipboard to the stored row. Program and desktop act in their own
 * time, so results are polled with a time limit.
 */
#include "chat_case.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fstream>
#include <iterator>

#include "util/paths.h"

namespace vexling::e2e {
namespace {
const QString OTHER_APP_TITLE = QStringLiteral("Event Tester");
}  // namespace

// xev runs until it is killed; the wait lets it end before its QProcess is destroyed.
ChatCase::~ChatCase() {
  if (_other) {
    _other->kill();
    _other->waitForFinished(3000);
  }
}

void ChatCase::start(const std::map<QString, QString>& extra_env, const QStringList& launcher) {
  // Made before the first launch so that it sees that run's windows, and kept over later starts so
  // that the count continues.
  if (!_made) _made = std::make_unique<CreatedWindows>(*session);
  app = std::make_unique<VexlingProcess>(*session, data(), runtime(), extra_env, launcher);
  window = app->wait_for_window(30000);
  // A fatal assertion leaves only this function, so callers that must stop wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_FALSE(window.isEmpty()) << app->errors();
}

bool ChatCase::focus_other_app() {
  // One xev serves the whole case; later calls only bring the focus back to it.
  if (!_other) {
    _other_out = runtime() / "xev.out";
    _other = std::make_unique<QProcess>();
    _other->setProcessEnvironment(session->env());
    _other->setStandardOutputFile(QString::fromStdString(path_to_utf8(_other_out)));
    _other->start("xev", {"-geometry", "300x200+40+40", "-event", "keyboard"});
  }
  QString other;
  if (!wait_until([&] { return !(other = session->find_window(OTHER_APP_TITLE)).isEmpty(); },
                  15000)) {
    return false;
  }
  return focus(other);
}

bool ChatCase::focus(const QString& target) const {
  // Activation is requested anew on each poll, until the window manager names the target as
  // active. The output is trimmed because xdotool ends it with a line break.
  return wait_until(
      [&] {
        session->tool("xdotool", {"windowactivate", "--sync", target});
        return QString::fromStdString(session->tool("xdotool", {"getactivewindow"}).out)
                   .trimmed() == target;
      },
      10000);
}

// stored_after is the total in the database, not the number added: a second complaint in the same
// run passes 2.
void ChatCase::complain(const std::string& text, std::size_t stored_after) {
  ASSERT_TRUE(focus_other_app());
  key("F1");
  ASSERT_TRUE(wait_for_chat_dialogs(1)) << app->errors();
  ASSERT_TRUE(focus(chat_dialogs().front()));
  paste(text);
  key("ctrl+Return");
  ASSERT_TRUE(wait_until([&] { return stored_complaints().size() == stored_after; }, 30000))
      << stored_complaints().size() << " stored; " << app->errors();
  ASSERT_TRUE(wait_for_chat_dialogs(0));
}

void ChatCase::key(const QString& keys) const { session->tool("xdotool", {"key", keys}); }

QStringList ChatCase::chat_dialogs() const {
  QStringList dialogs;
  for (const QString& id : program_windows()) {
    const auto g = session->geometry(id);
    // A window can vanish between the listing and this query, which leaves g empty.
    if (g && g->width == 320 && g->height == 150) dialogs << id;
  }
  return dialogs;
}

QStringList ChatCase::other_windows() const {
  QStringList others = program_windows();
  others.removeAll(window);
  for (const QString& dialog : chat_dialogs()) others.removeAll(dialog);
  return others;
}

// With two dialogs made so far and one binding, this waits for the third, then watches 300 ms for
// a fourth, which only the wrong key could have caused.
void ChatCase::wrong_then_right(const char* wrong, const char* right, int bindings) {
  // The listener and the toolkit take keys in order, so by the time the right key's dialogs
  // are made, the wrong key's would have been: a dialog made on top of them would come
  // straight after from the same queue.
  const int made = chat_dialogs_made();
  key(wrong);
  key(right);
  ASSERT_TRUE(wait_until([&] { return chat_dialogs_made() >= made + bindings; }, 10000))
      << app->output() << app->errors();
  ASSERT_TRUE(wait_for_chat_dialogs(1));
  EXPECT_FALSE(wait_until([&] { return chat_dialogs_made() > made + bindings; }, 300))
      << wrong << " opened the chat too";
}

bool ChatCase::wait_for_chat_dialogs(int count, int timeout_ms) const {
  return wait_until([&] { return chat_dialogs().size() == count; }, timeout_ms);
}

void ChatCase::paste(const std::string& text) {
  const auto file = runtime() / "clipboard.txt";
  // The temporary stream closes at the end of this statement, so the whole text is in the file
  // before xclip reads it. Binary mode keeps line breaks as given.
  std::ofstream(file, std::ios::binary) << text;
  // xclip stays in the background to serve the clipboard.
  session->tool("xclip",
                {"-selection", "clipboard", "-i", QString::fromStdString(path_to_utf8(file))});
  key("ctrl+v");
}

bool ChatCase::other_app_saw(const std::string& key_name) const {
  std::ifstream in(_other_out);
  const std::string seen{std::istreambuf_iterator<char>(in), {}};
  // xev prints a key as "(keysym 0xffbe, F1)". Matching the comma and the bracket too keeps F1
  // from being found in F11.
  return seen.find(", " + key_name + ")") != std::string::npos;
}

std::vector<ChatCase::Complaint> ChatCase::stored_complaints() const {
  std::vector<Complaint> out;
  try {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
    // Ordered by id, so index 0 is the earliest complaint still in the log.
    SQLite::Statement query(db, "SELECT text, grudge FROM complaint_log ORDER BY id");
    while (query.executeStep()) {
      out.push_back({query.getColumn(0).getString(), query.getColumn(1).getDouble()});
    }
  } catch (const SQLite::Exception&) {
    // Not written yet, or busy for a moment: nothing to see this time.
  }
  return out;
}

nlohmann::ordered_json ChatCase::journal() const {
  std::ifstream in(data() / "mood_history.json");
  // Before the first record there may be no file; an empty array lets callers poll size() from the
  // start.
  if (!in) return nlohmann::ordered_json::array();
  return nlohmann::ordered_json::parse(in, nullptr, false);
}

QImage ChatCase::pet_face() const {
  // Cut from the screen at a fixed place, so it shows the pet only while its window stands at
  // WINDOW_X, WINDOW_Y.
  return session->screenshot().copy(WINDOW_X + 55, WINDOW_Y + 65, 55, 45);
}

}  // namespace vexling::e2e
