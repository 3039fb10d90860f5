#include "app/complaint_flow.h"

#include <algorithm>

#include "data/crisis_detector.h"

namespace vexling {

std::optional<BubbleAnswer> run_complaint_flow(const ComplaintParts& parts,
                                               const std::string& text) {
  const double old_grudge = parts.analyzer.grudge();
  const double multiplier = parts.user_db.get_grudge_multiplier(parts.user_id);
  double grudge = parts.analyzer.analyze(text);
  if (multiplier != 1.0 && grudge > old_grudge) {
    grudge = std::clamp(old_grudge + (grudge - old_grudge) * multiplier, 0.0, 100.0);
    parts.analyzer.set_grudge(grudge);
  }
  std::vector<std::string> keywords = parts.analyzer.get_keywords(text);
  parts.last_keywords = keywords;

  parts.state_manager.update(grudge);
  const int level = parts.analyzer.get_level();
  // The journal's file is written while the database commits: the two disk syncs overlap,
  // and both are done before the flow goes on, also when the commit fails.
  parts.mood_history.add_record_in_background(text, grudge, level, keywords);
  try {
    parts.user_db.update_complaint(parts.user_id, text, grudge, level, keywords);
  } catch (...) {
    parts.mood_history.wait_saved();
    throw;
  }
  parts.mood_history.wait_saved();

  const double grudge_delta = grudge - old_grudge;
  const bool is_crisis = detect_crisis(text);
  const std::size_t today_entries = parts.mood_history.get_today_record_count();
  return choose_answer(parts.rng, is_crisis, today_entries <= 1, grudge_delta, keywords);
}

void run_cool_down(const ComplaintParts& parts) {
  parts.analyzer.reset();
  parts.state_manager.reset();
  parts.last_keywords.clear();
  parts.mood_history.record_reset();
  parts.user_db.update_reset(parts.user_id);
}

}  // namespace vexling
