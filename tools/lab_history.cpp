/*
 * Prints the mood history of one data folder as CSV. lab_history opens the database read-only,
 * fetches the user's daily rows, merges them with the journal's records through mood_days and
 * writes the result to standard output. Messages go to standard error, so they never mix with the
 * CSV.
 */
#include "lab_history.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

#include "core/mood_report.h"
#include "core/user_db.h"
#include "util/paths.h"

namespace {

namespace fs = std::filesystem;

// The journal's records as the file holds them; none when it is missing or unusable (the
// program starts with an empty journal then, too). The file is only read.
std::vector<vexling::JournalRecord> read_journal(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // With exceptions off, bad or empty text gives a value that is not an array, so the check below
  // covers a missing file too.
  vexling::JournalRecord records = vexling::JournalRecord::parse(text, nullptr, false);
  if (!records.is_array()) return {};
  return {records.begin(), records.end()};
}

}  // namespace

int lab_history(const std::string& data_dir) {
  const fs::path folder = vexling::path_from_utf8(data_dir);
  const fs::path database = folder / "vexling.db";
  if (!fs::is_regular_file(database)) {
    std::cerr << "no database in " << data_dir << '\n';
    return 1;
  }
  try {
    vexling::UserDB db(vexling::UserDB::ReadOnly{}, database);
    const std::string user_id = db.get_user().text("user_id");
    const std::vector<vexling::Record> rows =
        user_id.empty() ? std::vector<vexling::Record>{}
                        : db.get_daily_mood_history(user_id, std::numeric_limits<int>::max());
    // Flushed before the stream is tested, so that a failed write shows in the status.
    std::cout << vexling::history_csv(vexling::mood_days(
                     rows, read_journal(folder / "mood_history.json"), db.clock().today()))
              << std::flush;
    return std::cout ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
