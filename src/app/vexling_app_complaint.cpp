// The chat, the complaint flow and the cool-down as the pet's actions.
#include "util/report_failure.h"
#include "app/vexling_app.h"

namespace vexling {

ComplaintParts VexlingApp::_complaint_parts() {
  return {*_analyzer, *_state_manager, *_mood_history, *_user_db,
          *_rng,      _user_id,        _last_keywords};
}

void VexlingApp::_on_chat() { _chat_dialog->show(); }

void VexlingApp::_on_text_submit(const std::string& text) {
  // Not guarded: a failure reaches the chat dialog, which keeps the text and stays open.
  const auto answer = run_complaint_flow(_complaint_parts(), text);
  _push_complaint(text, _analyzer->grudge(), _last_keywords);
  if (!answer) return;
  std::function<void()> on_click;
  if (answer->crisis) on_click = [this] { _show_help_lines(); };
  _quiet_mode->show_bubble(answer->text, answer->duration_ms, std::move(on_click));
}

void VexlingApp::_on_reset() {
  report_failure("cool-down", [&] {
    run_cool_down(_complaint_parts());
    _push_user_counter("total_resets");
  });
}

}  // namespace vexling
