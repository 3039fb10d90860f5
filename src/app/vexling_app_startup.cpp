// Start-up order and the event loop.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "app/vexling_app.h"
#include "core/data_folder.h"
#include "core/text_generator.h"
#include "platform/single_instance.h"
#include "ui/grudge_detail_dialog.h"
#include "ui/help_line_dialog.h"
#include "ui/history_window.h"
#include "ui/screenshot.h"
#include "ui/screenshot_dialog.h"
#include "util/paths.h"
#include "util/report_failure.h"

namespace vexling {
namespace {

// How long what waits for the first paint waits at most.
constexpr int FIRST_PAINT_WAIT_MS = 1000;

}  // namespace

VexlingApp::VexlingApp(std::shared_ptr<const Clock> clock, std::shared_ptr<Random> rng)
    : _clock(std::move(clock)), _rng(std::move(rng)), _desktop(platform::make_desktop()) {
  if (!_check_single_instance()) {
    std::fputs("Vexling已在运行中！\n", stdout);
    _end_process();
  }
  // Only the one copy that holds the data folder touches it.
  keep_data_folder_private(data_dir());
  QApplication::setQuitOnLastWindowClosed(false);
  _exit_after_first_paint = std::getenv("VEXLING_EXIT_AFTER_FIRST_PAINT") != nullptr;

  _create_root();

  _analyzer = std::make_unique<EmotionAnalyzer>();
  _state_manager = std::make_unique<PetStateManager>();
  _generator = std::make_unique<TextGenerator>(*_rng, *_clock);
  _mood_history = std::make_unique<MoodHistory>("mood_history.json", _clock);
  _user_db = std::make_unique<UserDB>("vexling.db", _clock);
  _summarizer = std::make_unique<DailySummarizer>(*_user_db, *_mood_history);
  _screenshot = std::make_unique<ScreenshotManager>(*_clock);

  _user_id = _user_db->get_or_create_user();
  _last_date = _clock->today();

  // The mirror's connection waits until the pet is on the screen (_after_first_paint); the
  // hand-over copies the whole user row, so the writes made until then reach it too. So do
  // the network monitor and the first sync.
  _setup_cloud_sync();

  // No window listens yet: a carried-over level is set silently and drawn at once.
  _summarizer->apply_inherited_grudge(_user_id, *_analyzer);
  if (_analyzer->grudge() > 0) _state_manager->update(_analyzer->grudge());

  _user_db->update_daily_active(_user_id);

  _pet_window = std::make_unique<PetWindow>(
      _root.get(), *_state_manager,
      PetWindow::Callbacks{.on_chat = [this] { _on_chat(); },
                           .on_reset = [this] { _on_reset(); },
                           .on_screenshot = [this] { _on_screenshot(); },
                           .on_screenshot_tool = [this] { _on_screenshot_tool(); },
                           .on_grudge_detail = [this] { _on_grudge_detail(); },
                           .on_help_lines = [this] { _show_help_lines(); },
                           .on_history = [this] { _on_history(); },
                           .on_settings = [this] { _show_settings(); },
                           .on_quit = [this] { _request_quit(); }});
  _pet_window->set_on_region_changed([this] { _schedule_window_shape(); });
  _pet_window->set_bubble_input([this](QWindow& bubble, const QRegion& region) {
    _desktop->set_input_region(bubble, region);
  });
  _setup_reach();

  _chat_dialog = std::make_unique<ChatDialog>(
      _root.get(), [this](const std::string& text) { return _on_text_submit(text); });
  _screenshot_dialog = std::make_unique<ScreenshotDialog>(_root.get());
  _detail_dialog = std::make_unique<GrudgeDetailDialog>(_root.get());
  _help_line_dialog = std::make_unique<HelpLineDialog>(_root.get());
  _detail_dialog->set_history_callback([this] { _on_history(); });
  _history_window = std::make_unique<HistoryWindow>(_root.get());

  // The hotkey's listener starts right after the first paint, as does the tray icon.
  _current_hotkey = _user_db->get_user().text("hotkey", "f1");

  _screenshot->set_save_dir(_user_db->get_user().text("screenshot_dir", ""));

  // The questionnaire waits until the pet is on the screen; the greeting comes after it.
  QTimer::singleShot(500, this, &VexlingApp::_check_onboarding);
  QTimer::singleShot(2000, this, [this] { _check_holiday_greeting(); });

  // The date was just remembered: this only schedules the next check.
  _check_date_change();
  // A window the window system never asks to paint must not hold them back.
  QTimer::singleShot(FIRST_PAINT_WAIT_MS, this, &VexlingApp::_after_first_paint);
}

VexlingApp::~VexlingApp() = default;

bool VexlingApp::_check_single_instance() {
  // One copy per session; and, whatever became of that lock (a link or someone else's file
  // planted in its place is ignored), one copy per data folder, whose lock nobody else can
  // plant: two copies on one folder would overwrite each other's journal.
  const bool alone_in_session = platform::acquire_single_instance();
  return platform::acquire_data_folder_lock(data_dir()) && alone_in_session;
}

void VexlingApp::run() {
  _root->installEventFilter(this);
  _root->windowHandle()->installEventFilter(this);
  _pet_window->get_canvas()->viewport()->installEventFilter(this);
  _update_window_shape();
  _root->show();
  QApplication::exec();
  _quit_app();  // the loop only returns when something quit it from outside
}

bool VexlingApp::eventFilter(QObject* watched, QEvent* event) {
  // The main window is gone (null here) while it is destroyed at quit.
  if (_root && watched == _root->windowHandle() && event->type() == QEvent::Expose) {
    const bool exposed = _root->windowHandle()->isExposed();
    // Each time the window is mapped the window manager frames it anew: the shape is sent
    // again once it shows, so that the frame takes it over too (one set before the window
    // was managed can leave the frame taking every click until the shape next changes).
    if (exposed && !_root_exposed) {
      _window_shape.reset();
      QMetaObject::invokeMethod(this, &VexlingApp::_update_window_shape, Qt::QueuedConnection);
    }
    _root_exposed = exposed;
  }
  if (watched == _root.get() && event->type() == QEvent::Close) {
    event->ignore();
    _request_quit();
    return true;
  }
  if (event->type() == QEvent::Paint && watched == _pet_window->get_canvas()->viewport()) {
    // Only the first paint matters: the later ones need not pass through here.
    watched->removeEventFilter(this);
    // The start-up probe ends at the first paint, before what may wait for it.
    if (_exit_after_first_paint) _request_quit();
    QMetaObject::invokeMethod(this, &VexlingApp::_after_first_paint, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void VexlingApp::_after_first_paint() {
  if (_after_first_paint_done) return;
  _after_first_paint_done = true;
  // Run from the event loop, each on its own: one failing must neither stop the others nor
  // escape into the toolkit.
  report_failure("attaching the MySQL mirror failed", [&] { _attach_mysql_mirror(); });
  report_failure("starting the cloud sync failed", [&] { _start_cloud_sync(); });
  report_failure("setting up the hotkey failed", [&] { _setup_hotkey(_current_hotkey); });
  report_failure("setting up the tray icon failed", [&] { _setup_tray(); });
  report_failure("starting quiet mode failed", [&] { _quiet_mode->start(); });
}

}  // namespace vexling
