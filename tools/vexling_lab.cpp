// vexling-lab: the emotion engine on the command line.
//   vexling-lab score          JSON Lines {"text": ...} on stdin -> one result object per line
//   vexling-lab events DATE    the event keys of an ISO date, one per line
//   vexling-lab history DIR    the mood history of a data folder as CSV
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/emotion_analyzer.h"
#include "data/comfort_dict.h"
#include "data/holiday_events.h"
#include "lab_history.h"
#include "util/clock.h"

namespace {

using nlohmann::ordered_json;

int usage() {
  std::cerr << "usage: vexling-lab score < lines.jsonl\n"
               "       vexling-lab events YYYY-MM-DD\n"
               "       vexling-lab history DATA_DIR\n";
  return 2;
}

// One running analyzer across all lines, grudge starting at 0, no speed multiplier.
int score() {
  vexling::EmotionAnalyzer analyzer;
  std::string line;
  int status = 0;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    const ordered_json input = ordered_json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!input.is_object() || !input.contains("text") || !input["text"].is_string()) {
      std::cerr << "line " << number << ": not a JSON object with a string \"text\"\n";
      status = 1;
      continue;
    }
    const auto text = input["text"].get<std::string>();
    const double before = analyzer.grudge();
    const double after = analyzer.analyze(text);
    const auto keywords = analyzer.get_keywords(text);
    const bool crisis = vexling::detect_crisis(text);
    ordered_json out;
    out["grudge"] = after;
    out["level"] = analyzer.get_level();
    out["keywords"] = keywords;
    out["crisis"] = crisis;
    out["comfort_pool"] = vexling::comfort_pool(after - before, keywords, crisis).name;
    std::cout << out.dump() << '\n';
  }
  return status;
}

int events(const char* date_text) {
  const auto date = vexling::parse_iso_date(date_text);
  if (!date) {
    std::cerr << "not an ISO date: " << date_text << '\n';
    return 2;
  }
  for (const auto* event : vexling::get_events_on(*date)) std::cout << event->key << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "score" && argc == 2) return score();
  if (command == "events" && argc == 3) return events(argv[2]);
  if (command == "history" && argc == 3) return lab_history(argv[2]);
  return usage();
}
