#pragma once
// The settings dialog: nickname, the three health answers, the save folder, the chat hotkey,
// the display options and starting with the session, on one scrolling page. The
// questionnaire shares the answer codes.

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <string_view>

#include "core/record.h"
#include "platform/autostart.h"
#include "ui/onboarding_dialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vexling {

// Offset of the settings window from its parent's position.
inline constexpr QPoint SETTINGS_OFFSET{-120, -200};

// The hotkey menu, in order; the saved value is the chosen text in lower case.
inline constexpr std::array<std::string_view, 14> HOTKEY_OPTIONS{
    "F1", "F2", "F3",  "F4",  "F5",  "F6",     "F7",
    "F8", "F9", "F10", "F11", "F12", "Ctrl+Q", "Ctrl+Shift+X"};

class SettingsDialog {
 public:
  // settings, in this order: "nickname" (text exactly as typed), "has_nodule", "daily_freq",
  // "stress_level" (integer codes, -1 when no button of the question is selected),
  // "screenshot_dir" (text exactly as typed, may be empty), "hotkey" (text, lower case),
  // "remember_position", "auto_hide_fullscreen" (1 checked, 0 not).
  // Nothing is validated: the caller decides what to store.
  using SaveCallback = std::function<void(const Record& settings)>;

  // parent: the main window. user_data: the user record (UserDB::get_user); missing
  // columns take their defaults. on_save may be empty and must not destroy this object.
  // autostart: the box "开机自动启动" shows its state when the window opens and "保存设置"
  // applies the box to it before on_save (a failure keeps the window open and reports
  // nothing); it stays greyed out where it is unavailable. No window yet.
  SettingsDialog(QWidget* parent, Record user_data, SaveCallback on_save,
                 platform::Autostart& autostart = platform::null_autostart());
  // Closes an open window without reporting. Keep the object alive while its window is open;
  // separate objects give independent windows.
  ~SettingsDialog();
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  // Opens the window (replacing one that is open) with the values of user_data. It takes no
  // input grab. "保存设置" calls on_save once and closes; "✕" and the title bar close it
  // without reporting.
  void show();
  bool is_visible() const { return !_dialog.isNull(); }
  QWidget* window() const { return _dialog; }

  // The values the window shows now, as _save reports them.
  Record settings() const;

  void _browse_path();
  void _save();
  void _close();

 private:
  void _build_ui();
  void _build_user_info(QWidget* parent);
  void _build_health_profile(QWidget* parent);
  void _build_path_settings(QWidget* parent);
  void _build_hotkey_settings(QWidget* parent);
  void _build_display_settings(QWidget* parent);
  void _build_startup_settings(QWidget* parent);
  void _apply_autostart();

  QWidget* _parent;
  Record _user_data;
  SaveCallback _on_save;
  platform::Autostart& _autostart;
  QPointer<QWidget> _dialog;
  QPointer<QLineEdit> _nickname_entry;
  QPointer<QButtonGroup> _nodule_group;
  QPointer<QButtonGroup> _freq_group;
  QPointer<QButtonGroup> _stress_group;
  QPointer<QLineEdit> _path_entry;
  QPointer<QComboBox> _hotkey_combo;
  QPointer<QCheckBox> _remember_check;
  QPointer<QCheckBox> _auto_hide_check;
  QPointer<QCheckBox> _autostart_check;
};

}  // namespace vexling
