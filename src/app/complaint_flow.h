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

// Scores, scales a rise by the user's multiplier, moves the pet, journals and stores the
// complaint, and returns the pet's answer (none when it stays silent). A failing step throws
// and leaves the earlier ones done.
std::optional<BubbleAnswer> run_complaint_flow(const ComplaintParts& parts,
                                               const std::string& text);

// Grudge back to 0, pet back to level 0, keywords forgotten, the reset journalled and stored.
void run_cool_down(const ComplaintParts& parts);

}  // namespace vexling
