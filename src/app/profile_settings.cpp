/*
 * Walks through the settings group by group, writing each to the database before handing it to the
 * running parts, so a write that throws leaves those parts on their old values. An empty callback
 * is skipped.
 */
#include "app/profile_settings.h"

namespace vexling {

void save_settings(const ProfileParts& parts, const Record& settings) {
  parts.user_db.update_user_info(parts.user_id, settings.text("nickname"));

  const auto has_nodule = static_cast<int>(settings.integer("has_nodule", -1));
  // A missing answer reads as -1, while 0 counts as an answer and is stored.
  if (has_nodule >= 0) {
    parts.user_db.update_health_profile(parts.user_id, has_nodule,
                                        static_cast<int>(settings.integer("daily_freq", -1)),
                                        static_cast<int>(settings.integer("stress_level", -1)));
  }

  const std::string dir = settings.text("screenshot_dir");
  if (!dir.empty()) {
    parts.user_db.update_screenshot_dir(parts.user_id, dir);
    if (parts.apply_save_dir) parts.apply_save_dir(dir);
  }

  // A record without a hotkey counts as f1, so it rebinds a pet that uses another key.
  const std::string hotkey = settings.text("hotkey", "f1");
  if (hotkey != parts.current_hotkey) {
    parts.user_db.update_hotkey(parts.user_id, hotkey);
    parts.current_hotkey = hotkey;
    if (parts.restart_hotkey) parts.restart_hotkey(hotkey);
  }

  if (settings.contains("remember_position") && settings.contains("auto_hide_fullscreen")) {
    const bool remember = settings.integer("remember_position") != 0;
    const bool auto_hide = settings.integer("auto_hide_fullscreen") != 0;
    parts.user_db.update_display_options(parts.user_id, remember, auto_hide);
    if (parts.apply_display) parts.apply_display(remember, auto_hide);
  }
}

}  // namespace vexling
