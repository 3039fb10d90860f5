#pragma once
// Closes a day: one summary line from the day's complaints, the day's row in the user
// database, the day's records out of the journal; and the grudge a bad day carries over.

#include <optional>
#include <string>
#include <vector>

#include "core/emotion_analyzer.h"
#include "core/mood_history.h"
#include "core/nlp.h"
#include "core/user_db.h"

namespace vexling {

// The rule-based mood phrase for a day's average grudge.
std::string mood_phrase(double avg_grudge);

// The prompt for a text-generation client: the count of all texts, the average with no
// decimals (ties to even) and the first 20 texts as "- " lines.
std::string summary_prompt(const std::vector<std::string>& texts, double avg_grudge);

class DailySummarizer {
 public:
  DailySummarizer(UserDB& user_db, MoodHistory& mood_history)
      : _user_db(user_db), _mood_history(mood_history) {}

  // Summarises the day (today when not given) and returns the text; empty text and no
  // change when the day has no complaints.
  std::string summarize_today(const std::string& user_id, std::optional<Date> day = std::nullopt,
                              TextGenerationClient* llm_client = nullptr);
  // Sets the analyzer's grudge to the inherited grudge when there is one; returns it.
  double apply_inherited_grudge(const std::string& user_id, EmotionAnalyzer& analyzer);

 private:
  std::string _generate_summary(const std::vector<std::string>& texts, double avg_grudge,
                                TextGenerationClient* llm_client) const;

  UserDB& _user_db;
  MoodHistory& _mood_history;
};

}  // namespace vexling
