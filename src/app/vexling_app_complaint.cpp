// The chat, the complaint flow and the cool-down as the pet's actions.
#include <iostream>

#include "app/vexling_app.h"
#include "util/report_failure.h"

namespace vexling {

ComplaintParts VexlingApp::_complaint_parts() {
  return {*_analyzer, *_state_manager, *_mood_history, *_user_db, *_rng, _user_id, _last_keywords};
}

void VexlingApp::_on_chat() {
  report_failure("opening the chat failed", [&] { _chat_dialog->show(); });
}

ChatDialog::Submit VexlingApp::_on_text_submit(const std::string& text) {
  // Not guarded: a failure reaches the chat dialog, which keeps the text and stays open.
  _complaint_retry.cancel();
  if (_store_complaint(text)) return ChatDialog::Submit::Taken;
  // Another program holds the database's write lock: the dialog says so while the event
  // loop tries again, so the pet never freezes for the busy time-out.
  _complaint_retry.start(
      [this, text] {
        if (!_chat_dialog->is_saving()) return true;  // the dialog was closed: given up
        return _store_complaint(text);
      },
      [this](bool stored, const std::string& why) {
        if (!stored) std::cerr << "complaint not recorded: " << why << '\n';
        _chat_dialog->finish_saving(stored);
      });
  return ChatDialog::Submit::Saving;
}

bool VexlingApp::_store_complaint(const std::string& text) {
  const ComplaintOutcome outcome = run_complaint_flow(_complaint_parts(), text);
  if (!outcome.stored) return false;
  _push_complaint(text, _analyzer->grudge(), _last_keywords);
  if (const auto& answer = outcome.answer) {
    std::function<void()> on_click;
    if (answer->crisis) on_click = [this] { _show_help_lines(); };
    _quiet_mode->show_bubble(answer->text, answer->duration_ms, std::move(on_click));
  }
  return true;
}

void VexlingApp::_on_reset() {
  report_failure("cool-down failed", [&] {
    run_cool_down(_complaint_parts());
    _push_user_counter("total_resets");
  });
}

}  // namespace vexling
