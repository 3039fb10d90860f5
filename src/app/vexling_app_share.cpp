// The share card, today's statistics and the holiday greeting as the pet's actions.
#include <limits>
#include <string>

#include "app/vexling_app.h"
#include "core/mood_report.h"
#include "core/text_generator.h"
#include "data/holiday_events.h"
#include "ui/error_box.h"
#include "ui/grudge_detail_dialog.h"
#include "ui/history_window.h"
#include "ui/screenshot.h"
#include "ui/screenshot_dialog.h"
#include "util/report_failure.h"

namespace vexling {

// Returns the text and its type, both made from the current level, the latest keywords and today's
// mood summary. With no keywords yet, the one-word fallback list keeps the generator from getting
// an empty list.
std::pair<std::string, std::string> VexlingApp::_generate_random_text() {
  const std::vector<std::string> keywords =
      _last_keywords.empty() ? std::vector<std::string>{"烦"} : _last_keywords;
  return _generator->generate_random_type(_analyzer->get_level(), keywords,
                                          _mood_history->get_today_mood_summary());
}

// Shared by the first card and each regenerated one. It catches nothing itself, so both callers
// wrap it in a failure reporter.
void VexlingApp::_show_new_share_card() {
  const auto [text, text_type] = _generate_random_text();
  const int level = _analyzer->get_level();
  const std::string filepath = _screenshot->capture_pet(
      _pet_window->get_canvas(), level, _state_manager->state().label, text,
      _user_db->get_consecutive_active_days(_user_id), _mood_history->get_today_mood_summary(),
      _mood_history->get_today_reset_count(), /*final_grudge=*/level,
      _user_db->get_user().text("nickname", ""));
  _screenshot_dialog->show(filepath, text, text_type);
  // Regenerating comes back through this method, so another card gets a fresh text, capture and
  // file path, and the callback is set again.
  _screenshot_dialog->set_regenerate_callback([this] { _regenerate_screenshot(); });
}

void VexlingApp::_on_screenshot() {
  report_failure_in_box(_root.get(), "合影失败", "生成合影时出错", [&] {
    _show_new_share_card();
    // Reached only once the card was made and shown: an exception above skips both the local count
    // and the cloud counter.
    _user_db->update_screenshot(_user_id);
    _push_user_counter("total_screenshots");
  });
}

void VexlingApp::_regenerate_screenshot() {
  // Not counted and without a box; a failure must still not escape into the event loop.
  report_failure("another share card failed", [&] { _show_new_share_card(); });
}

void VexlingApp::_on_grudge_detail() {
  report_failure_in_box(_root.get(), "统计失败", "显示统计时出错", [&] {
    // Level, raw grudge and label come from the one state the pet is drawn from, so the dialog's
    // figures agree with each other.
    const PetState& state = _state_manager->state();
    _detail_dialog->show(state.level, state.raw_grudge, state.label,
                         _mood_history->get_today_mood_summary());
  });
}

void VexlingApp::_on_history() {
  report_failure_in_box(_root.get(), "历史失败", "显示历史时出错", [&] {
    // Read once, so the merged days and the window use the same date even when midnight passes in
    // between.
    const Date today = _clock->today();
    // The int maximum asks for the stored days without a practical limit. Today's records are
    // added from the mood history because _roll_over summarizes a day only after it has ended.
    _history_window->show(
        mood_days(_user_db->get_daily_mood_history(_user_id, std::numeric_limits<int>::max()),
                  _mood_history->get_today_records(), today),
        today, _screenshot->_get_save_dir());
  });
}

void VexlingApp::_check_holiday_greeting() {
  // Called by a timer: a failure must not escape into the event loop.
  report_failure("the holiday greeting failed", [&] {
    const EventList events = get_today_events(*_clock);
    if (events.empty()) return;
    const std::string greeting = get_event_greeting(events, *_rng);
    // An empty greeting shows no bubble, just as a day without events does.
    if (!greeting.empty()) _quiet_mode->show_bubble(greeting, 6000);
  });
}

}  // namespace vexling
