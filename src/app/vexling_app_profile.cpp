// The user's profile: the first-run questionnaire, the settings dialog and the tray icon
// that opens it.
#include "app/profile_settings.h"
#include "app/vexling_app.h"
#include "ui/screenshot.h"
#include "util/report_failure.h"

namespace vexling {

void VexlingApp::_check_onboarding() {
  // Called by a timer: a failure must not escape into the event loop.
  report_failure("the questionnaire check failed", [&] {
    if (!_user_db->is_onboarded(_user_id)) _show_onboarding();
  });
}

void VexlingApp::_show_onboarding() {
  _onboarding_dialog =
      std::make_unique<OnboardingDialog>(_root.get(), [this](const Record& answers) {
        _user_db->update_onboarding(_user_id, static_cast<int>(answers.integer("has_nodule", -1)),
                                    static_cast<int>(answers.integer("daily_freq", -1)),
                                    static_cast<int>(answers.integer("stress_level", -1)));
      });
  _onboarding_dialog->show();
}

void VexlingApp::_show_settings() {
  // Called by the pet's menu and the tray: a failure must not escape into the event loop.
  report_failure("opening the settings failed", [&] {
    std::erase_if(_settings_dialogs, [](const auto& dialog) { return !dialog->is_visible(); });
    // A fresh record each time: the window shows what is stored now.
    auto& dialog = _settings_dialogs.emplace_back(std::make_unique<SettingsDialog>(
        _root.get(), _user_db->get_user(), [this](const Record& settings) {
          save_settings(
              {.user_db = *_user_db,
               .user_id = _user_id,
               .current_hotkey = _current_hotkey,
               .apply_save_dir = [this](const std::string& dir) { _screenshot->set_save_dir(dir); },
               .restart_hotkey = [this](const std::string& hotkey) { _restart_hotkey(hotkey); },
               .apply_display = [this](bool,
                                       bool auto_hide) { _quiet_mode->set_enabled(auto_hide); }},
              settings);
        }));
    dialog->show();
  });
}

void VexlingApp::_setup_tray() {
  // The tray hands its entries to the event loop itself, after its own signal returned.
  auto tray = std::make_unique<TrayIcon>([this] { _show_settings(); }, [this] { _quit_app(); },
                                         [this] { _show_help_lines(); });
  if (tray->start()) _systray = std::move(tray);
}

}  // namespace vexling
