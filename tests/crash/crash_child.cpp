// Records complaints into the database and the journal of $VEXLING_DATA_DIR until killed.
// Prints "ready" once both stores are open.

#include <cstdio>
#include <iostream>
#include <string>

#include "core/mood_history.h"
#include "core/user_db.h"

int main() {
  using namespace vexling;
  UserDB db;
  MoodHistory journal;
  const std::string id = db.get_or_create_user();
  std::cout << "ready" << std::endl;
  for (long i = 0;; ++i) {
    const std::string text = "第" + std::to_string(i) + "条：加班又背锅 😤\n'; --";
    const double grudge = static_cast<double>(i % 1000) / 10.0;
    journal.add_record(text, grudge, static_cast<int>(i % 11) * 10, {"加班", "背锅"});
    db.update_complaint(id, text, grudge, static_cast<int>(i % 11) * 10, {"加班", "背锅"});
  }
}
