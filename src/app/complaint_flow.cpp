#include "app/complaint_flow.h"

#include <algorithm>

#include "data/comfort_dict.h"

namespace vexling {
namespace {

std::optional<BubbleAnswer> choose_answer(Random& rng, bool is_crisis, std::size_t today_entries,
                                          double grudge_delta,
                                          const std::vector<std::string>& keywords) {
  if (is_crisis) {
    return BubbleAnswer{get_comfort_text(rng, grudge_delta, keywords, true), CRISIS_BUBBLE_MS};
  }
  if (today_entries <= 1) {
    std::string text = get_first_complaint_greeting(rng);
    if (const std::string response = get_keyword_response(keywords, rng); !response.empty()) {
      text.append("\n").append(response);
    } else if (grudge_delta >= COMFORT_RISE) {
      text.append("\n").append(get_comfort_text(rng, grudge_delta, keywords));
    }
    return BubbleAnswer{std::move(text), FIRST_COMPLAINT_BUBBLE_MS};
  }
  if (grudge_delta >= COMFORT_RISE) {
    return BubbleAnswer{get_comfort_text(rng, grudge_delta, keywords), COMFORT_BUBBLE_MS};
  }
  return std::nullopt;
}

}  // namespace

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
  return choose_answer(parts.rng, is_crisis, today_entries, grudge_delta, keywords);
}

void run_cool_down(const ComplaintParts& parts) {
  parts.analyzer.reset();
  parts.state_manager.reset();
  parts.last_keywords.clear();
  parts.mood_history.record_reset();
  parts.user_db.update_reset(parts.user_id);
}

}  // namespace vexling
