// Where the pet is: brought back when it cannot be reached, started where it was left (when
// the user keeps "记住位置" on), hidden while another application is full screen.
#include "app/vexling_app.h"
#include "util/report_failure.h"

namespace vexling {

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

}  // namespace vexling
