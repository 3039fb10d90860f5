#include "app/vexling_app.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/complaint_actions.h"
#include "app/day_rollover.h"
#include "app/hotkey_binding.h"
#include "app/profile.h"
#include "app/quiet_mode.h"
#include "app/remote_services.h"
#include "app/share_actions.h"
#include "app/window_shape.h"
#include "config.h"
#include "core/daily_summarizer.h"
#include "core/data_folder.h"
#include "core/emotion_analyzer.h"
#include "core/mood_history.h"
#include "core/pet_state.h"
#include "core/text_generator.h"
#include "core/user_db.h"
#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/fullscreen_watch.h"
#include "platform/single_instance.h"
#include "ui/capture_chooser.h"
#include "ui/help_line_dialog.h"
#include "ui/pet_reach.h"
#include "ui/pet_window.h"
#include "ui/screen_fit.h"
#include "ui/screenshot.h"
#include "util/clock.h"
#include "util/paths.h"
#include "util/random.h"
#include "util/report_failure.h"

namespace vexling {
namespace {

// How long what waits for the first paint waits at most.
constexpr int FIRST_PAINT_WAIT_MS = 1000;

}  // namespace

VexlingApp::VexlingApp()
    : VexlingApp(std::make_shared<SystemClock>(),
                 std::make_shared<SeededRandom>(SeededRandom::from_entropy())) {}

// The start-up order. What nothing in the first paint needs waits for it (_after_first_paint).
VexlingApp::VexlingApp(std::shared_ptr<const Clock> clock, std::shared_ptr<Random> rng)
    : _clock(std::move(clock)),
      _rng(std::move(rng)),
      _desktop(platform::make_desktop()),
      _autostart(platform::make_autostart()) {
  // 1. One copy only.
  if (!_check_single_instance()) {
    std::fputs("Vexling已在运行中！\n", stdout);
    _end_process();
  }
  // Only the one copy that holds the data folder touches it.
  keep_data_folder_private(data_dir());
  QApplication::setQuitOnLastWindowClosed(false);
  _exit_after_first_paint = std::getenv("VEXLING_EXIT_AFTER_FIRST_PAINT") != nullptr;

  // 2. The main window.
  _create_root();

  // 3. The components.
  _analyzer = std::make_unique<EmotionAnalyzer>();
  _state_manager = std::make_unique<PetStateManager>();
  _generator = std::make_unique<TextGenerator>(*_rng, *_clock);
  _mood_history = std::make_unique<MoodHistory>("mood_history.json", _clock);
  _user_db = std::make_unique<UserDB>("vexling.db", _clock);
  _summarizer = std::make_unique<DailySummarizer>(*_user_db, *_mood_history);
  _screenshot = std::make_unique<ScreenshotManager>(*_clock);

  // 4. The user id and the day the pet is in.
  _user_id = _user_db->get_or_create_user();
  _day = std::make_unique<DayRollover>(
      DayParts{*_clock, *_summarizer, *_analyzer, *_state_manager, _user_id});

  // 5. The cloud client and the sync engine, joined. The mirror's connection waits until the pet
  // is on the screen (_after_first_paint); the hand-over copies the whole user row, so the
  // writes made until then reach it too. So do the network monitor and the first sync.
  _remote = std::make_unique<RemoteServices>(*_user_db, *_analyzer, *_clock, _user_id);

  // 6. The carried-over grudge and the active-day streak.
  _day->apply_carried_grudge();
  _user_db->update_daily_active(_user_id);

  // 7. The pet window, the window's shape, the pet's reach and quiet mode.
  _pet_window = std::make_unique<PetWindow>(
      _root.get(), *_state_manager,
      PetWindow::Callbacks{.on_chat = [this] { _complaints->open_chat(); },
                           .on_reset = [this] { _complaints->cool_down(); },
                           .on_screenshot = [this] { _share->share_card(); },
                           .on_screenshot_tool =
                               [this] {
                                 // Each click opens another chooser; it belongs to the main
                                 // window and deletes itself when closed.
                                 report_failure("opening the capture chooser failed", [&] {
                                   new CaptureChooser(_root.get(), *_screenshot);
                                 });
                               },
                           .on_grudge_detail = [this] { _share->show_statistics(); },
                           .on_help_lines = [this] { _help_line_dialog->show(); },
                           .on_history = [this] { _share->show_history(); },
                           .on_settings = [this] { _profile->show_settings(); },
                           .on_quit = [this] { _request_quit(); }});
  _window_shape->attach(*_pet_window);
  _pet_window->set_bubble_input([this](QWindow& bubble, const QRegion& region) {
    _desktop->set_input_region(bubble, region);
  });
  _setup_reach();

  // 8. The dialogs: the chat, the share card, the statistics and history, the help lines.
  _complaints = std::make_unique<ComplaintActions>(
      *_root,
      ComplaintParts{*_analyzer, *_state_manager, *_mood_history, *_user_db, *_rng, _user_id,
                     _last_keywords},
      *_quiet_mode, *_remote, [this] { _help_line_dialog->show(); });
  _share = std::make_unique<ShareActions>(ShareParts{
      *_root, *_clock, *_rng, *_analyzer, *_state_manager, *_mood_history, *_user_db, *_generator,
      *_screenshot, *_pet_window, *_quiet_mode, *_remote, _user_id, _last_keywords});
  _help_line_dialog = std::make_unique<HelpLineDialog>(_root.get());

  // 9. The hotkey; its listener starts right after the first paint, as does the tray icon.
  _current_hotkey = _user_db->get_user().text("hotkey", "f1");
  _hotkey = std::make_unique<HotkeyBinding>(*_root, [this] { _complaints->open_chat(); });

  // 10. The save folder.
  _screenshot->set_save_dir(_user_db->get_user().text("screenshot_dir", ""));

  // 11. The profile: questionnaire, settings and the tray.
  _profile = std::make_unique<Profile>(
      *_root, *_autostart,
      ProfileParts{
          .user_db = *_user_db,
          .user_id = _user_id,
          .current_hotkey = _current_hotkey,
          .apply_save_dir = [this](const std::string& dir) { _screenshot->set_save_dir(dir); },
          .restart_hotkey = [this](const std::string& hotkey) { _hotkey->set(hotkey); },
          .apply_display = [this](bool, bool auto_hide) { _quiet_mode->set_enabled(auto_hide); }},
      Profile::TrayActions{.show_help_lines = [this] { _help_line_dialog->show(); },
                           .quit = [this] { _quit_app(); }});

  // 12. The timers: the questionnaire waits until the pet is on the screen; the greeting
  // comes after it.
  QTimer::singleShot(500, this, [this] { _profile->check_onboarding(); });
  QTimer::singleShot(2000, this, [this] { _share->check_holiday_greeting(); });

  // 13. The first date check: the date was just remembered, so it only schedules the next.
  _day->start_checks();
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

void VexlingApp::_create_root() {
  // Frameless, always on top, off the taskbar, and see-through wherever nothing is drawn.
  _root = std::make_unique<QWidget>(nullptr,
                                    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  _root->setWindowTitle(QStringLiteral("打工人Vexling"));
  _window_shape = std::make_unique<WindowShape>(*_root, *_desktop);
  _root->setFixedSize(PET_CANVAS_SIZE + ICON_SIZE + 20, PET_CANVAS_SIZE + 30);
  // The whole window starts on a screen: where it does not fit at its place (scaled
  // pixels, a small screen), inside the primary screen's available area.
  const QRect start(QPoint(800, 400), _root->size());
  const QScreen* primary = QGuiApplication::primaryScreen();
  const bool fits = available_area_at(start.center()).contains(start);
  move_window(*_root, fits || !primary ? start.topLeft()
                                       : fit_into(start, primary->availableGeometry()).topLeft());
  _root->winId();  // the native window must exist for the taskbar hint
  _desktop->hide_from_taskbar(*_root->windowHandle());
  _window_shape->watch_compositor();
}

void VexlingApp::_setup_reach() {
  const Record user = _user_db->get_user();
  _pet_reach = std::make_unique<PetReach>(*_root, *_pet_window->get_canvas(), [this](QPoint at) {
    report_failure("storing the pet's position failed", [&] { _store_position(at); });
  });
  // A position off every screen now (a monitor gone since) leaves the start position.
  const Value* x = user.find("pos_x");
  const Value* y = user.find("pos_y");
  if (user.integer("remember_position", 1) != 0 && x && y &&
      std::holds_alternative<std::int64_t>(*x) && std::holds_alternative<std::int64_t>(*y)) {
    _pet_reach->restore(QPoint(static_cast<int>(std::get<std::int64_t>(*x)),
                               static_cast<int>(std::get<std::int64_t>(*y))));
  }
  _quiet_mode = std::make_unique<QuietMode>(*_root, *_pet_window, *_desktop,
                                            platform::make_fullscreen_watch());
  _quiet_mode->set_enabled(user.integer("auto_hide_fullscreen", 1) != 0);
}

void VexlingApp::_store_position(QPoint at) { _user_db->update_position(_user_id, at.x(), at.y()); }

void VexlingApp::run() {
  _root->installEventFilter(this);
  _root->windowHandle()->installEventFilter(_window_shape.get());
  _pet_window->get_canvas()->viewport()->installEventFilter(this);
  _window_shape->update();
  _root->show();
  QApplication::exec();
  _quit_app();  // the loop only returns when something quit it from outside
}

bool VexlingApp::eventFilter(QObject* watched, QEvent* event) {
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
  report_failure("attaching the MySQL mirror failed", [&] { _remote->attach_mysql_mirror(); });
  report_failure("starting the cloud sync failed", [&] { _remote->start_cloud_sync(); });
  report_failure("setting up the hotkey failed", [&] { _hotkey->set(_current_hotkey); });
  report_failure("setting up the tray icon failed", [&] { _profile->start_tray(); });
  report_failure("starting quiet mode failed", [&] { _quiet_mode->start(); });
}

void VexlingApp::_request_quit() {
  // Queued: the menu or window that asked must not be destroyed under its own event.
  QMetaObject::invokeMethod(this, &VexlingApp::_quit_app, Qt::QueuedConnection);
}

// The quit order: every step on its own, whatever the others did, then the process ends at
// once with status 0.
void VexlingApp::_quit_app() {
  report_failure("quit: stopping the hotkey listener failed", [&] { _hotkey->stop_listener(); });
  report_failure("quit: shutting the tray down failed", [&] { _profile->shut_tray_down(); });
  report_failure("quit: summarising the day failed", [&] { _day->close_day(); });
  report_failure("quit: storing the pet's position failed", [&] {
    // Drags were stored as they ended; what is left is a move after the screens changed.
    if (const auto at = _pet_reach->unreported_move()) _store_position(*at);
  });
  report_failure("quit: closing the user database failed", [&] { _user_db->close(); });
  report_failure("quit: disabling the sync engine failed", [&] { _remote->disable(); });
  report_failure("quit: destroying the main window failed", [&] {
    _window_shape->detach();
    _quiet_mode.reset();
    _pet_reach.reset();
    _pet_window.reset();
    _root.reset();
  });
  _end_process();
}

void VexlingApp::_end_process() {
  // Other threads are neither joined nor waited for; only the written output is kept.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace vexling
