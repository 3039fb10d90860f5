/*
 * Turns a complaint's text into a grudge, a level and keywords, and moves the parts in memory only
 * behind a database write that succeeded. The answer is chosen last, so today's count is taken
 * after this complaint joined the journal. The cool-down runs the other way round, memory first
 * and database last.
 */
#include "app/complaint_flow.h"

#include <algorithm>

#include "config.h"
#include "core/crisis_detector.h"

namespace vexling {

ComplaintOutcome run_complaint_flow(const ComplaintParts& parts, const std::string& text) {
  const double old_grudge = parts.analyzer.grudge();
  const double multiplier = parts.user_db.get_grudge_multiplier(parts.user_id);
  double grudge = parts.analyzer.score(text);
  // Only a rise is scaled: 40 to 50 with multiplier 1.5 gives 40 + 10 * 1.5 = 55.
  if (multiplier != 1.0 && grudge > old_grudge) {
    grudge = std::clamp(old_grudge + (grudge - old_grudge) * multiplier, 0.0, 100.0);
  }
  const int level = level_for_grudge(grudge);
  std::vector<std::string> keywords = parts.analyzer.get_keywords(text);
  if (!parts.user_db.try_update_complaint(parts.user_id, text, grudge, level, keywords)) {
    return {};
  }

  parts.analyzer.set_grudge(grudge);
  parts.last_keywords = keywords;
  parts.state_manager.update(grudge);
  parts.mood_history.add_record(text, grudge, level, keywords);

  const double grudge_delta = grudge - old_grudge;
  const bool is_crisis = detect_crisis(text);
  const std::size_t today_entries = parts.mood_history.get_today_record_count();
  return {true, choose_answer(parts.rng, is_crisis, today_entries <= 1, grudge_delta, keywords)};
}

void run_cool_down(const ComplaintParts& parts) {
  parts.analyzer.reset();
  parts.state_manager.reset();
  parts.last_keywords.clear();
  parts.mood_history.record_reset();
  parts.user_db.update_reset(parts.user_id);
}

}  // namespace vexling
