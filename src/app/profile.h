#pragma once
// The user's profile: the first-run questionnaire, the settings windows and the tray icon
// that opens them.

#include <functional>
#include <memory>
#include <vector>

#include "app/profile_settings.h"

class QWidget;

namespace vexling {

namespace platform {
class Autostart;
}

class OnboardingDialog;
class SettingsDialog;
class TrayIcon;

class Profile {
 public:
  // What the tray's own entries do besides the settings.
  struct TrayActions {
    std::function<void()> show_help_lines;
    std::function<void()> quit;
  };

  // window owns the dialogs; autostart is what the settings' "开机自动启动" box changes; parts
  // say where a saved setting goes.
  Profile(QWidget& window, platform::Autostart& autostart, ProfileParts parts, TrayActions tray);
  ~Profile();

  // Opens the questionnaire until it has been completed once.
  void check_onboarding();
  // Another settings window, with what is stored now.
  void show_settings();
  // The tray icon, when the desktop has a tray; none otherwise.
  void start_tray();
  void shut_tray_down();

 private:
  void _show_onboarding();

  QWidget& _window;
  platform::Autostart& _autostart;
  ProfileParts _parts;
  TrayActions _tray_actions;
  // Each dialog lives while its window is open.
  std::unique_ptr<OnboardingDialog> _onboarding_dialog;
  // Every settings window is independent; closed ones are dropped at the next opening.
  std::vector<std::unique_ptr<SettingsDialog>> _settings_dialogs;
  std::unique_ptr<TrayIcon> _systray;
};

}  // namespace vexling
