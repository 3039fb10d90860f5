#pragma once
// The program: builds every component at start-up, owns them for the whole run, is the one
// place where they meet, and ends the process through the quit order.

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QPoint;
class QWidget;

namespace vexling {

class Clock;
class ComplaintActions;
class DailySummarizer;
class DayRollover;
class EmotionAnalyzer;
class HelpLineDialog;
class HotkeyBinding;
class MoodHistory;
class PetReach;
class PetStateManager;
class PetWindow;
class Profile;
class QuietMode;
class Random;
class RemoteServices;
class ScreenshotManager;
class ShareActions;
class TextGenerator;
class UserDB;
class WindowShape;

namespace platform {
class Autostart;
class Desktop;
}  // namespace platform

class VexlingApp : public QObject {
  Q_OBJECT

 public:
  // The whole start-up order, on the system clock and a random source seeded by the system.
  // A second copy of the program ends here with status 0.
  VexlingApp();
  VexlingApp(std::shared_ptr<const Clock> clock, std::shared_ptr<Random> rng);
  ~VexlingApp() override;

  // Shows the main window and enters the event loop; the process ends inside the loop.
  [[noreturn]] void run();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool _check_single_instance();
  void _create_root();
  // The pet stays reachable, starts where it was left when the user wants that, and keeps
  // out of the way of full-screen windows.
  void _setup_reach();
  void _store_position(QPoint at);
  // Start-up work that nothing in the first paint needs: the mirror's connection, the cloud
  // sync's start, the hotkey's listener and the tray icon. Runs once.
  void _after_first_paint();
  void _request_quit();
  [[noreturn]] void _quit_app();
  [[noreturn]] static void _end_process();

  std::shared_ptr<const Clock> _clock;
  std::shared_ptr<Random> _rng;
  std::unique_ptr<platform::Desktop> _desktop;
  std::unique_ptr<platform::Autostart> _autostart;  // starting with the session
  bool _exit_after_first_paint = false;
  bool _after_first_paint_done = false;

  std::unique_ptr<QWidget> _root;
  std::unique_ptr<WindowShape> _window_shape;
  std::unique_ptr<EmotionAnalyzer> _analyzer;
  std::unique_ptr<PetStateManager> _state_manager;
  std::unique_ptr<TextGenerator> _generator;
  std::unique_ptr<MoodHistory> _mood_history;
  std::unique_ptr<UserDB> _user_db;
  std::unique_ptr<DailySummarizer> _summarizer;
  std::unique_ptr<ScreenshotManager> _screenshot;

  std::string _user_id;
  std::vector<std::string> _last_keywords;
  std::string _current_hotkey = "f1";

  std::unique_ptr<DayRollover> _day;
  std::unique_ptr<RemoteServices> _remote;
  std::unique_ptr<PetWindow> _pet_window;
  std::unique_ptr<PetReach> _pet_reach;
  std::unique_ptr<QuietMode> _quiet_mode;  // shows the pet's bubbles
  std::unique_ptr<ComplaintActions> _complaints;
  std::unique_ptr<ShareActions> _share;
  std::unique_ptr<HelpLineDialog> _help_line_dialog;
  std::unique_ptr<HotkeyBinding> _hotkey;
  std::unique_ptr<Profile> _profile;
};

}  // namespace vexling
