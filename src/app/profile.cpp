#include "app/profile.h"

#include <utility>

#include "ui/onboarding_dialog.h"
#include "ui/settings_dialog.h"
#include "ui/tray_icon.h"
#include "util/report_failure.h"

namespace vexling {

Profile::Profile(QWidget& window, platform::Autostart& autostart, ProfileParts parts,
                 TrayActions tray)
    : _window(window),
      _autostart(autostart),
      _parts(std::move(parts)),
      _tray_actions(std::move(tray)) {}

Profile::~Profile() = default;

void Profile::check_onboarding() {
  // Called by a timer: a failure must not escape into the event loop.
  report_failure("the questionnaire check failed", [&] {
    if (!_parts.user_db.is_onboarded(_parts.user_id)) _show_onboarding();
  });
}

void Profile::_show_onboarding() {
  _onboarding_dialog = std::make_unique<OnboardingDialog>(&_window, [this](const Record& answers) {
    _parts.user_db.update_onboarding(_parts.user_id,
                                     static_cast<int>(answers.integer("has_nodule", -1)),
                                     static_cast<int>(answers.integer("daily_freq", -1)),
                                     static_cast<int>(answers.integer("stress_level", -1)));
  });
  _onboarding_dialog->show();
}

void Profile::show_settings() {
  // Called by the pet's menu and the tray: a failure must not escape into the event loop.
  report_failure("opening the settings failed", [&] {
    std::erase_if(_settings_dialogs, [](const auto& dialog) { return !dialog->is_visible(); });
    // A fresh record each time: the window shows what is stored now.
    auto& dialog = _settings_dialogs.emplace_back(std::make_unique<SettingsDialog>(
        &_window, _parts.user_db.get_user(),
        [this](const Record& settings) { save_settings(_parts, settings); }, _autostart));
    dialog->show();
  });
}

void Profile::start_tray() {
  // The tray hands its entries to the event loop itself, after its own signal returned.
  auto tray = std::make_unique<TrayIcon>([this] { show_settings(); }, _tray_actions.quit,
                                         _tray_actions.show_help_lines);
  if (tray->start()) _systray = std::move(tray);
}

void Profile::shut_tray_down() { _systray.reset(); }

}  // namespace vexling
