#pragma once
// The complaint flow and the cool-down over the controller's components, apart from any
// window: the controller shows the answer the flow picks.

#include <optional>
#include <string>
#include <vector>

#include "core/bubble_answer.h"
#include "core/emotion_analyzer.h"
#include "core/mood_history.h"
#include "core/pet_state.h"
#include "core/user_db.h"
#include "util/random.h"

namespace vexling {

// The controller's members the flow works on; all of them outlive the call.
struct ComplaintParts {
  EmotionAnalyzer& analyzer;
  PetStateManager& state_manager;
  MoodHistory& mood_history;
  UserDB& user_db;
  Random& rng;
  const std::string& user_id;
  std::vector<std::string>& last_keywords;
};

// What became of a submitted complaint.
struct ComplaintOutcome {
  // False when another program holds the database's write lock: nothing changed anywhere and
  // the same text may be tried again.
  bool stored = false;
  std::optional<BubbleAnswer> answer;  // none when the pet stays silent
};

// Scores the text and scales a rise by the user's multiplier, then commits the complaint to
// the database without waiting (beyond a moment) for a lock held elsewhere. Only after that
// commit do the analyzer, the pet, the keywords and the journal move, so a busy or failing
// commit (which throws) changes nothing and a retry gives what one successful submit would
// have given.
ComplaintOutcome run_complaint_flow(const ComplaintParts& parts, const std::string& text);

// Grudge back to 0, pet back to level 0, keywords forgotten, the reset journalled and stored.
void run_cool_down(const ComplaintParts& parts);

}  // namespace vexling
