#pragma once
// The program: builds every component at start-up, owns them for the whole run, is the one
// place where they meet, and ends the process through the quit order.

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QShortcut>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/busy_retry.h"
#include "app/complaint_flow.h"
#include "app/quiet_mode.h"
#include "core/cloud_client.h"
#include "core/daily_summarizer.h"
#include "core/emotion_analyzer.h"
#include "core/mood_history.h"
#include "core/mysql_client.h"
#include "core/pet_state.h"
#include "core/sync_engine.h"
#include "core/user_db.h"
#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/keyboard_listener.h"
#include "ui/input_panel.h"
#include "ui/onboarding_dialog.h"
#include "ui/pet_reach.h"
#include "ui/pet_window.h"
#include "ui/settings_dialog.h"
#include "ui/tray_icon.h"
#include "util/clock.h"
#include "util/random.h"

namespace vexling {

class GrudgeDetailDialog;
class HelpLineDialog;
class HistoryWindow;
class ScreenshotDialog;
class ScreenshotManager;
class TextGenerator;

class VexlingApp : public QObject {
  Q_OBJECT

 public:
  // The whole start-up order. A second copy of the program ends here with status 0.
  explicit VexlingApp(
      std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
      std::shared_ptr<Random> rng = std::make_shared<SeededRandom>(SeededRandom::from_entropy()));
  ~VexlingApp() override;

  // Shows the main window and enters the event loop; the process ends inside the loop.
  [[noreturn]] void run();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool _check_single_instance();
  void _create_root();
  // What the window system shows, and where the pointer meets the window, follow the
  // pixels the pet window draws.
  void _schedule_window_shape();
  void _update_window_shape();
  // A compositor started or stopped: per-pixel alpha and the input shape, or the mask.
  void _on_compositor_change(bool running);
  void _use_compositing(bool running);
  bool _uses_mask() const;
  // Start-up work that nothing in the first paint needs: the mirror's connection, the cloud
  // sync's start, the hotkey's listener and the tray icon. Runs once.
  void _after_first_paint();
  void _request_quit();
  [[noreturn]] void _quit_app();
  [[noreturn]] static void _end_process();

  // The pet stays reachable, starts where it was left when the user wants that, and keeps
  // out of the way of full-screen windows.
  void _setup_reach();
  void _store_position(QPoint at);

  // Complaint flow and cool-down.
  ComplaintParts _complaint_parts();
  void _on_chat();
  ChatDialog::Submit _on_text_submit(const std::string& text);
  // The complaint flow and its answer; false when the database was busy (nothing changed).
  bool _store_complaint(const std::string& text);
  void _on_reset();
  // The help-line dialog: from the menus and from a click on a crisis bubble.
  void _show_help_lines();

  // The chat hotkey: a binding on the main window plus the global listener.
  void _setup_hotkey(const std::string& hotkey_name = "f1");
  void _restart_hotkey(const std::string& new_hotkey);
  void _on_hotkey_trigger();
  void _stop_hotkey_listener();

  // The date check every minute, and the new day's start when the date changed.
  void _check_date_change();
  void _roll_over(const Date& today);

  // Share card, statistics, holiday greeting and the screen-capture chooser.
  std::pair<std::string, std::string> _generate_random_text();
  void _show_new_share_card();  // a new text on a new card, shown in the dialog
  void _on_screenshot();
  void _regenerate_screenshot();
  void _on_grudge_detail();
  // The mood history window, from the stored summaries and today's journal.
  void _on_history();
  void _check_holiday_greeting();
  void _on_screenshot_tool();
  // Onboarding, settings and the tray icon.
  void _check_onboarding();
  void _show_onboarding();
  void _show_settings();
  void _setup_tray();
  // Remote copies: the MySQL mirror and the cloud queue. All of them stay silent on failure.
  void _attach_mysql_mirror();
  void _setup_cloud_sync();
  // The network monitor, the kept session and the forced sync when the network answers.
  void _start_cloud_sync();
  void _push_complaint(const std::string& text, double grudge,
                       const std::vector<std::string>& keywords);
  void _push_user_counter(const char* key);

  std::shared_ptr<const Clock> _clock;
  std::shared_ptr<Random> _rng;
  std::unique_ptr<platform::Desktop> _desktop;
  std::unique_ptr<platform::Autostart> _autostart = platform::make_autostart();
  // Whether the main window was made with an alpha channel, and whether a compositor runs.
  bool _per_pixel_alpha = false;
  bool _compositing = false;
  std::optional<QRegion> _window_shape;  // none until first applied
  bool _shape_pending = false;
  bool _root_exposed = false;  // the main window is mapped and shows
  bool _exit_after_first_paint = false;
  bool _after_first_paint_done = false;

  std::unique_ptr<QWidget> _root;
  std::unique_ptr<EmotionAnalyzer> _analyzer;
  std::unique_ptr<PetStateManager> _state_manager;
  std::unique_ptr<MoodHistory> _mood_history;
  std::unique_ptr<UserDB> _user_db;
  std::unique_ptr<DailySummarizer> _summarizer;
  std::unique_ptr<PetWindow> _pet_window;
  std::unique_ptr<PetReach> _pet_reach;
  std::unique_ptr<QuietMode> _quiet_mode;  // shows the pet's bubbles
  std::unique_ptr<ChatDialog> _chat_dialog;
  BusyRetry _complaint_retry;  // a complaint whose database was busy

  std::string _user_id;
  Date _last_date;  // the day the program is in
  std::vector<std::string> _last_keywords;
  std::string _current_hotkey = "f1";
  QPointer<QShortcut> _hotkey_shortcut;  // owned by the main window
  std::unique_ptr<platform::KeyboardListener> _hotkey_listener;

  // Share card, statistics and screen capture.
  std::unique_ptr<TextGenerator> _generator;
  std::unique_ptr<ScreenshotManager> _screenshot;
  std::unique_ptr<ScreenshotDialog> _screenshot_dialog;
  std::unique_ptr<GrudgeDetailDialog> _detail_dialog;
  std::unique_ptr<HelpLineDialog> _help_line_dialog;
  std::unique_ptr<HistoryWindow> _history_window;
  // Onboarding, settings and the tray icon: each dialog lives while its window is open.
  std::unique_ptr<OnboardingDialog> _onboarding_dialog;
  // Every settings window is independent; closed ones are dropped at the next opening.
  std::vector<std::unique_ptr<SettingsDialog>> _settings_dialogs;
  std::unique_ptr<TrayIcon> _systray;
  // Remote copies; the user database keeps the mirror.
  std::shared_ptr<CloudClient> _cloud_client;
  std::shared_ptr<SyncEngine> _sync_engine;
};

}  // namespace vexling
