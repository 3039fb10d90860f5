/*
 * Turns the pet's menu actions into dialogs, a saved card and a bubble, reading everything through
 * the references in _parts. A share card runs from a random text through the captured picture into
 * the share-card dialog, whose regenerate callback leads back into the same path. The statistics
 * dialog leads on to the history window in the same way. Each action runs inside a failure
 * wrapper, so the helpers below simply let exceptions pass.
 */
#include "app/share_actions.h"

#include <limits>

#include "app/quiet_mode.h"
#include "app/remote_services.h"
#include "core/emotion_analyzer.h"
#include "core/mood_history.h"
#include "core/mood_report.h"
#include "core/pet_state.h"
#include "core/text_generator.h"
#include "core/user_db.h"
#include "data/holiday_events.h"
#include "ui/error_box.h"
#include "ui/grudge_detail_dialog.h"
#include "ui/history_window.h"
#include "ui/pet_window.h"
#include "ui/screenshot.h"
#include "ui/screenshot_dialog.h"
#include "util/report_failure.h"

namespace vexling {

// _parts is declared before the dialogs, so it is already set when they take its window as their
// parent.
ShareActions::ShareActions(ShareParts parts)
    : _parts(parts),
      _screenshot_dialog(std::make_unique<ScreenshotDialog>(&_parts.window)),
      _detail_dialog(std::make_unique<GrudgeDetailDialog>(&_parts.window)),
      _history_window(std::make_unique<HistoryWindow>(&_parts.window)) {
  _detail_dialog->set_history_callback([this] { show_history(); });
}

// Defined here because the header only forward-declares the dialogs, and unique_ptr needs their
// complete types to delete them.
ShareActions::~ShareActions() = default;

std::pair<std::string, std::string> ShareActions::_generate_random_text() {
  // Without keywords from a complaint, the generator still gets one to work with.
  const std::vector<std::string> keywords =
      _parts.last_keywords.empty() ? std::vector<std::string>{"烦"} : _parts.last_keywords;
  return _parts.generator.generate_random_type(_parts.analyzer.get_level(), keywords,
                                               _parts.mood_history.get_today_mood_summary());
}

void ShareActions::_show_new_share_card() {
  const auto [text, text_type] = _generate_random_text();
  // Read once, so the card's level and its final grudge are the same number.
  const int level = _parts.analyzer.get_level();
  const std::string filepath = _parts.screenshot.capture_pet(
      _parts.pet_window.get_canvas(), level, _parts.state_manager.state().label, text,
      _parts.user_db.get_consecutive_active_days(_parts.user_id),
      _parts.mood_history.get_today_mood_summary(), _parts.mood_history.get_today_reset_count(),
      /*final_grudge=*/level, _parts.user_db.get_user().text("nickname", ""));
  _screenshot_dialog->show(filepath, text, text_type);
  _screenshot_dialog->set_regenerate_callback([this] { _regenerate(); });
}

void ShareActions::share_card() {
  report_failure_in_box(&_parts.window, "合影失败", "生成合影时出错", [&] {
    _show_new_share_card();
    // Both counters come after the card is shown: an exception while making it leaves them
    // unchanged.
    _parts.user_db.update_screenshot(_parts.user_id);
    _parts.remote.push_user_counter("total_screenshots");
  });
}

void ShareActions::_regenerate() {
  // Not counted and without a box; a failure must still not escape into the event loop.
  report_failure("another share card failed", [&] { _show_new_share_card(); });
}

void ShareActions::show_statistics() {
  report_failure_in_box(&_parts.window, "统计失败", "显示统计时出错", [&] {
    const PetState& state = _parts.state_manager.state();
    _detail_dialog->show(state.level, state.raw_grudge, state.label,
                         _parts.mood_history.get_today_mood_summary());
  });
}

void ShareActions::show_history() {
  report_failure_in_box(&_parts.window, "历史失败", "显示历史时出错", [&] {
    // One date serves both the day list and the window, so midnight passing between them cannot
    // make them disagree.
    const Date today = _parts.clock.today();
    _history_window->show(mood_days(_parts.user_db.get_daily_mood_history(
                                        _parts.user_id, std::numeric_limits<int>::max()),
                                    _parts.mood_history.get_today_records(), today),
                          today, _parts.screenshot._get_save_dir());
  });
}

void ShareActions::check_holiday_greeting() {
  // Called by a timer: a failure must not escape into the event loop.
  report_failure("the holiday greeting failed", [&] {
    const EventList events = get_today_events(_parts.clock);
    if (events.empty()) return;
    const std::string greeting = get_event_greeting(events, _parts.rng);
    // The bubble's time is in milliseconds, so 6000 keeps it for 6 seconds.
    if (!greeting.empty()) _parts.bubbles.show_bubble(greeting, 6000);
  });
}

}  // namespace vexling
