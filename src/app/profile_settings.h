#pragma once
// What the settings dialog's save stores, apart from any window: the controller applies the
// folder and the hotkey to the running parts.

#include <functional>
#include <string>

#include "core/record.h"
#include "core/user_db.h"

namespace vexling {

struct ProfileParts {
  UserDB& user_db;
  const std::string& user_id;
  std::string& current_hotkey;
  // Called with the new save folder once it is stored.
  std::function<void(const std::string& dir)> apply_save_dir;
  // Called with the new hotkey once it is stored and in current_hotkey.
  std::function<void(const std::string& hotkey)> restart_hotkey;
  // Called with the display options once they are stored.
  std::function<void(bool remember_position, bool auto_hide_fullscreen)> apply_display;
};

// The nickname always (an empty one too); the health answers only when the first question is
// answered; the folder only when the field is not empty; the hotkey only when it changed;
// the two display options as they are shown (a map without them changes neither).
// A failing step throws and leaves the earlier ones done.
void save_settings(const ProfileParts& parts, const Record& settings);

}  // namespace vexling
