// vexling-lab: the emotion engine on the command line.
//   vexling-lab score [--seed N]   JSON Lines {"text": ...} on stdin -> one result per line
//   vexling-lab events DATE        the event keys of an ISO date, one per line
//   vexling-lab history DIR        the mood history of a data folder as CSV
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "data/holiday_events.h"
#include "lab_history.h"
#include "lab_score.h"
#include "util/clock.h"

namespace {

int usage() {
  std::cerr << "usage: vexling-lab score [--seed N] < lines.jsonl\n"
               "       vexling-lab events YYYY-MM-DD\n"
               "       vexling-lab history DATA_DIR\n";
  return 2;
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
  if (command == "score" && (argc == 2 || (argc == 4 && std::string_view(argv[2]) == "--seed"))) {
    std::uint64_t seed = 1;
    if (argc == 4) {
      const std::string_view text = argv[3];
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (ec != std::errc() || end != text.data() + text.size()) return usage();
    }
    return vexling::lab::score(stdin, stdout, stderr, seed);
  }
  if (command == "events" && argc == 3) return events(argv[2]);
  if (command == "history" && argc == 3) return lab_history(argv[2]);
  return usage();
}
