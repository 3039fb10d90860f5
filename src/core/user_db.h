#pragma once
// The durable local store: the single user with its settings and counters, the complaints
// of days not yet summarised, and one summary row per summarised day (SQLite).

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/mirror.h"
#include "core/mirror_outbox.h"
#include "core/record.h"
#include "util/clock.h"
#include "util/random.h"

namespace vexling {

// A day whose peak reaches this counts as high and carries a grudge into the next day.
inline constexpr double HIGH_DAY_GRUDGE = 70.0;
inline constexpr double INHERITED_GRUDGE = 10.0;
// How long an operation waits for a write lock that another connection holds.
inline constexpr int BUSY_TIMEOUT_MS = 5000;
// How long try_update_complaint waits: enough for the mirror sender's own short writes to
// the file, short enough to keep the caller's event loop going.
inline constexpr int TRY_BUSY_TIMEOUT_MS = 20;

// The speed factor for grudge rises from the three questionnaire answers (-1 unanswered).
double grudge_multiplier(int has_nodule, int daily_freq, int stress_level);

class UserDB {
 public:
  // file_name is resolved in data_dir(). Throws std::runtime_error naming the folder or the
  // file when the folder cannot be created or the file is not a usable database.
  explicit UserDB(
      const std::string& file_name = "vexling.db",
      std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
      std::shared_ptr<Random> rng = std::make_shared<SeededRandom>(SeededRandom::from_entropy()));

  // Opens an existing database file for reading only: nothing in it changes and nothing is
  // created beside it; operations that write fail. Throws std::runtime_error naming the
  // file when it cannot be read as a database.
  struct ReadOnly {};
  UserDB(ReadOnly, const std::filesystem::path& file,
         std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

  const Clock& clock() const { return *_clock; }

  // Attaches the mirror (nullptr detaches) and queues the full user row for it. Every change
  // is then queued for the mirror in its own transaction and sent by the outbox's thread;
  // no operation waits for the mirror. Changes queued in an earlier run are sent first.
  void set_mysql(std::shared_ptr<Mirror> mirror);

  std::string get_or_create_user();
  // The first user row, or an empty record when there is none.
  Record get_user();

  void update_onboarding(const std::string& user_id, int has_nodule, int daily_freq,
                         int stress_level);
  void update_health_profile(const std::string& user_id, int has_nodule, int daily_freq,
                             int stress_level);
  void update_user_info(const std::string& user_id,
                        const std::optional<std::string>& nickname = std::nullopt,
                        const std::optional<std::string>& phone = std::nullopt);
  void update_screenshot_dir(const std::string& user_id, const std::string& path);
  void update_hotkey(const std::string& user_id, const std::string& hotkey);
  // Where the pet was left and the display options: local only, the mirror has no such
  // columns.
  void update_position(const std::string& user_id, int x, int y);
  void update_display_options(const std::string& user_id, bool remember_position,
                              bool auto_hide_fullscreen);
  double get_grudge_multiplier(const std::string& user_id);
  bool is_onboarded(const std::string& user_id);

  void update_complaint(const std::string& user_id, const std::string& text, double grudge,
                        int level, const std::vector<std::string>& keywords);
  // update_complaint without waiting (beyond TRY_BUSY_TIMEOUT_MS) for a write lock that
  // another connection holds: false, with nothing written, when the database is busy. Other
  // failures throw, writing nothing.
  bool try_update_complaint(const std::string& user_id, const std::string& text, double grudge,
                            int level, const std::vector<std::string>& keywords);
  void update_screenshot(const std::string& user_id);
  void update_reset(const std::string& user_id);

  std::vector<Record> get_today_complaints(const std::string& user_id,
                                           std::optional<Date> day = std::nullopt);
  // The day's daily_mood row, or an empty record when the day was not summarised yet.
  Record get_daily_mood(const std::string& user_id, const Date& day);
  // The day's figures over its complaint rows merged with the day's earlier summary, if
  // any; count 0 when the day has no complaint rows.
  struct DayFigures {
    double avg_grudge = 0.0;
    double max_grudge = 0.0;
    std::int64_t count = 0;
    bool was_high = false;              // the earlier summary already counted the day as high
    std::vector<std::string> keywords;  // the day's most frequent, at most DAY_KEYWORDS
  };
  DayFigures day_figures(const std::string& user_id, const Date& day);
  // Writes the day's summary; a day summarised before is merged with the new batch.
  void daily_summarize(const std::string& user_id, const std::string& summary,
                       std::optional<Date> day = std::nullopt);
  double get_inherited_grudge(const std::string& user_id);
  std::vector<Record> get_daily_mood_history(const std::string& user_id, int days = 30);

  int update_daily_active(const std::string& user_id);
  int get_consecutive_active_days(const std::string& user_id);

  // Closes the connection and lets the mirror's thread send what is queued for at most
  // MirrorOutbox::QUIT_WAIT; the rest stays queued. The next operation opens it again.
  void close();

 private:
  SQLite::Database& _conn();
  void _create_schema();
  void _migrate();
  void _store_answers(const std::string& user_id, int has_nodule, int daily_freq, int stress_level);
  std::optional<Record> _user_row(const std::string& user_id);
  // One update of the user row in its own transaction, not mirrored.
  template <class... Args>
  void _write_local(const char* sql, const Args&... args);
  // One update of the user row with the full-row sync in one transaction.
  template <class... Args>
  void _write_user(const char* sql, const Args&... args);
  // Queues a mirror call in the open transaction on db when a mirror is attached.
  void _queue(SQLite::Database& db, const MirrorCall& call);
  void _queue_full_row(SQLite::Database& db);
  // After the commit: the mirror's thread has something to send.
  void _wake_mirror();

  std::filesystem::path _path;
  std::shared_ptr<const Clock> _clock;
  std::shared_ptr<Random> _rng;
  bool _read_only = false;
  std::optional<SQLite::Database> _db;
  std::unique_ptr<MirrorOutbox> _mysql;
};

}  // namespace vexling
