#include "app/complaint_actions.h"

#include <iostream>
#include <utility>

#include "app/quiet_mode.h"
#include "app/remote_services.h"
#include "util/report_failure.h"

namespace vexling {

ComplaintActions::ComplaintActions(QWidget& window, ComplaintParts parts, QuietMode& bubbles,
                                   RemoteServices& remote, std::function<void()> show_help_lines)
    : _parts(parts),
      _bubbles(bubbles),
      _remote(remote),
      _show_help_lines(std::move(show_help_lines)),
      _chat_dialog(std::make_unique<ChatDialog>(
          &window, [this](const std::string& text) { return _on_text_submit(text); })) {}

ComplaintActions::~ComplaintActions() = default;

void ComplaintActions::open_chat() {
  report_failure("opening the chat failed", [&] { _chat_dialog->show(); });
}

ChatDialog::Submit ComplaintActions::_on_text_submit(const std::string& text) {
  // Not guarded: a failure reaches the chat dialog, which keeps the text and stays open.
  _retry.cancel();
  if (_store_complaint(text)) return ChatDialog::Submit::Taken;
  // Another program holds the database's write lock: the dialog says so while the event
  // loop tries again, so the pet never freezes for the busy time-out.
  _retry.start(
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

bool ComplaintActions::_store_complaint(const std::string& text) {
  const ComplaintOutcome outcome = run_complaint_flow(_parts, text);
  if (!outcome.stored) return false;
  _remote.push_complaint(text, _parts.analyzer.grudge(), _parts.last_keywords);
  if (const auto& answer = outcome.answer) {
    std::function<void()> on_click;
    if (answer->crisis) on_click = _show_help_lines;
    _bubbles.show_bubble(answer->text, answer->duration_ms, std::move(on_click));
  }
  return true;
}

void ComplaintActions::cool_down() {
  report_failure("cool-down failed", [&] {
    run_cool_down(_parts);
    _remote.push_user_counter("total_resets");
  });
}

}  // namespace vexling
