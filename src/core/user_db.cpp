/*
 * Stores the user, the complaints not yet summarised and one mood row per summarised day in an
 * SQLite file, and can pass changes on to a mirror. The connection opens on first use through
 * _conn, which checks the file before handing it out. A change and the mirror calls describing it
 * go into one transaction, and the mirror is woken only after the commit. Complaints gather in
 * complaint_log until daily_summarize folds them into daily_mood and deletes them. Constructing
 * for writing creates the tables first and then adds missing columns; a read-only object does
 * neither.
 */
#include "core/user_db.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/data_folder.h"
#include "core/keyword_rank.h"
#include "core/os/private_files.h"
#include "util/paths.h"

namespace vexling {

// Every write transaction here begins IMMEDIATE, taking the write lock at once: the mirror's
// sender writes the same file from its own connection, and a deferred transaction that read
// first would fail with "database is locked" at its first write instead of waiting.

namespace {

// The user table as first created; the streak columns always come from the migration list.
constexpr const char* CREATE_USER = R"(CREATE TABLE IF NOT EXISTS user (
  user_id TEXT PRIMARY KEY,
  phone TEXT DEFAULT '',
  nickname TEXT DEFAULT '',
  register_time TEXT NOT NULL,
  last_complaint_time TEXT DEFAULT '',
  total_complaints INTEGER DEFAULT 0,
  total_screenshots INTEGER DEFAULT 0,
  total_resets INTEGER DEFAULT 0,
  avg_daily_grudge REAL DEFAULT 0.0,
  daily_summary TEXT DEFAULT '',
  current_grudge REAL DEFAULT 0.0,
  yesterday_max_grudge REAL DEFAULT 0.0,
  consecutive_high_days INTEGER DEFAULT 0,
  created_at TEXT DEFAULT '',
  has_nodule INTEGER DEFAULT -1,
  daily_complaint_frequency INTEGER DEFAULT -1,
  stress_level INTEGER DEFAULT -1,
  grudge_speed_multiplier REAL DEFAULT 1.0,
  screenshot_dir TEXT DEFAULT '',
  hotkey TEXT DEFAULT 'f1',
  is_onboarded INTEGER DEFAULT 0
))";

// daily_summarize relies on UNIQUE(user_id, date): its INSERT OR REPLACE finds the day's earlier
// row through it, and without it a second summary would add a second row. The keywords column is
// not here, so a new file also gets it from the migration list.
constexpr const char* CREATE_DAILY_MOOD = R"(CREATE TABLE IF NOT EXISTS daily_mood (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL,
  date TEXT NOT NULL,
  summary TEXT DEFAULT '',
  avg_grudge REAL DEFAULT 0.0,
  max_grudge REAL DEFAULT 0.0,
  complaint_count INTEGER DEFAULT 0,
  created_at TEXT DEFAULT '',
  UNIQUE(user_id, date)
))";

constexpr const char* CREATE_COMPLAINT_LOG = R"(CREATE TABLE IF NOT EXISTS complaint_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL,
  date TEXT NOT NULL,
  timestamp TEXT NOT NULL,
  text TEXT DEFAULT '',
  grudge REAL DEFAULT 0.0,
  level INTEGER DEFAULT 0,
  keywords TEXT DEFAULT ''
))";

// One column to add when the table lacks it. The strings are pasted into SQL as they are, since
// identifiers cannot be bound as parameters, so they must stay constants.
struct Migration {
  const char* column;
  const char* definition;
  const char* table = "user";
};

constexpr Migration MIGRATIONS[] = {
    {"nickname", "TEXT DEFAULT ''"},
    {"has_nodule", "INTEGER DEFAULT -1"},
    {"daily_complaint_frequency", "INTEGER DEFAULT -1"},
    {"stress_level", "INTEGER DEFAULT -1"},
    {"grudge_speed_multiplier", "REAL DEFAULT 1.0"},
    {"screenshot_dir", "TEXT DEFAULT ''"},
    {"hotkey", "TEXT DEFAULT 'f1'"},
    {"is_onboarded", "INTEGER DEFAULT 0"},
    {"consecutive_active_days", "INTEGER DEFAULT 0"},
    {"last_active_date", "TEXT DEFAULT ''"},
    {"keywords", "TEXT DEFAULT ''", "daily_mood"},
    // Where the pet was left (NULL until it is first stored) and the two display options.
    {"pos_x", "INTEGER"},
    {"pos_y", "INTEGER"},
    {"remember_position", "INTEGER DEFAULT 1"},
    {"auto_hide_fullscreen", "INTEGER DEFAULT 1"},
};

// The type follows the value stored in each row, not the column's declaration, as SQLite lets them
// differ. A NULL column still gets an entry under its name, holding a default Value.
Record row_to_record(SQLite::Statement& query) {
  Record record;
  for (int i = 0; i < query.getColumnCount(); ++i) {
    const SQLite::Column column = query.getColumn(i);
    Value value;
    if (column.isInteger()) {
      value = static_cast<std::int64_t>(column.getInt64());
    } else if (column.isFloat()) {
      value = column.getDouble();
    } else if (!column.isNull()) {
      value = column.getString();
    }
    record.set(query.getColumnName(i), std::move(value));
  }
  return record;
}

std::string join(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

// One statement with its parameters bound in order.
template <class... Args>
void run(SQLite::Database& db, const char* sql, const Args&... args) {
  SQLite::Statement statement(db, sql);
  SQLite::bind(statement, args...);
  statement.exec();
}

// A read-only file URI. While a program has the database open, its write-ahead log holds the
// latest commits and is read through the program's shared-memory file; without one the file
// is opened as immutable, so that SQLite leaves no log or shared-memory file beside it.
std::string read_only_uri(const std::filesystem::path& file) {
  const std::u8string generic = std::filesystem::absolute(file).generic_u8string();
  std::string uri = "file://";
  if (!generic.starts_with(u8"/")) uri += '/';  // a drive letter: file:///C:/...
  for (const char8_t unit : generic) {
    const auto c = static_cast<unsigned char>(unit);
    if (std::isalnum(c) != 0 ||
        std::string_view("-._~/:").find(static_cast<char>(c)) != std::string_view::npos) {
      uri += static_cast<char>(c);
    } else {
      static constexpr char HEX[] = "0123456789ABCDEF";
      uri += {'%', HEX[c >> 4], HEX[c & 15]};
    }
  }
  std::filesystem::path wal = file;
  wal += "-wal";
  return uri + (std::filesystem::exists(wal) ? "?mode=ro" : "?mode=ro&immutable=1");
}

std::runtime_error open_error(const std::filesystem::path& path, const std::string& why) {
  return std::runtime_error("cannot open database " + path_to_utf8(path) + ": " + why);
}

}  // namespace

double grudge_multiplier(int has_nodule, int daily_freq, int stress_level) {
  double m = 1.0;
  if (has_nodule == 1) m += 0.3;
  if (daily_freq <= 1) {
    m += 0.1;
  } else if (daily_freq >= 4) {
    m -= 0.1;
  }
  if (stress_level >= 3) {
    m += 0.2;
  } else if (stress_level == 1) {
    m -= 0.1;
  }
  return std::clamp(m, 0.5, 2.0);
}

UserDB::UserDB(const std::string& file_name, std::shared_ptr<const Clock> clock,
               std::shared_ptr<Random> rng)
    : _path(data_dir() / path_from_utf8(file_name)),
      _clock(std::move(clock)),
      _rng(std::move(rng)) {
  // The tables must exist before _migrate can alter them. A failure to open was already reported
  // by _conn with the path; this handler adds the path to errors from creating the tables.
  try {
    _create_schema();
  } catch (const SQLite::Exception& e) {
    _db.reset();
    throw open_error(_path, e.what());
  }
  _migrate();
}

UserDB::UserDB(ReadOnly, const std::filesystem::path& file, std::shared_ptr<const Clock> clock)
    : _path(file),
      _clock(std::move(clock)),
      _rng(std::make_shared<SeededRandom>(SeededRandom::from_entropy())),
      _read_only(true) {
  _conn();
}

SQLite::Database& UserDB::_conn() {
  if (_db) return *_db;
  try {
    if (_read_only) {
      _db.emplace(read_only_uri(_path), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
    } else {
      // SQLite gives the -wal and -shm files the database file's modes: made owner-only here
      // before SQLite creates it. A failure is left to SQLite's own open to report.
      os::create_private_file(_path);
      _db.emplace(path_to_utf8(_path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }
    _db->setBusyTimeout(BUSY_TIMEOUT_MS);
    // Checked before anything writes, so a damaged file is left exactly as it was.
    {
      // A sound file yields the single row ok. The block ends the statement before the journal
      // mode is changed below, which SQLite refuses while another statement is active.
      SQLite::Statement check(*_db, "PRAGMA quick_check");
      if (!check.executeStep() || check.getColumn(0).getString() != "ok") {
        throw open_error(_path, "the database is damaged");
      }
    }
    // WAL with full syncs: a committed complaint survives a crash or a power cut.
    if (!_read_only) {
      _db->exec("PRAGMA journal_mode=WAL");
      _db->exec("PRAGMA synchronous=FULL");
    }
  } catch (const SQLite::Exception& e) {
    _db.reset();
    throw open_error(_path, e.what());
  } catch (...) {
    // Also takes the damage error thrown above, which is no SQLite::Exception. Without the reset
    // the next call would find _db set and hand out a connection that failed its check.
    _db.reset();
    throw;
  }
  return *_db;
}

void UserDB::close() {
  _db.reset();
  if (_mysql) _mysql->stop(MirrorOutbox::QUIT_WAIT);
}

void UserDB::_create_schema() {
  SQLite::Database& db = _conn();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  db.exec(CREATE_USER);
  db.exec(CREATE_DAILY_MOOD);
  db.exec(CREATE_COMPLAINT_LOG);
  MirrorOutbox::create_table(db);
  tx.commit();
}

void UserDB::_migrate() {
  SQLite::Database& db = _conn();
  std::map<std::string, std::set<std::string>> columns;  // per table, read once
  for (const Migration& step : MIGRATIONS) {
    // A new table's set is filled before the test below, so columns already in the CREATE
    // statement are skipped. Each ALTER commits by itself, so a failing step undoes none before
    // it.
    auto [table, fresh] = columns.try_emplace(step.table);
    if (fresh) {
      SQLite::Statement info(db, std::string("PRAGMA table_info(") + step.table + ")");
      while (info.executeStep()) table->second.insert(info.getColumn("name").getString());
    }
    if (table->second.count(step.column)) continue;
    try {
      db.exec(std::string("ALTER TABLE ") + step.table + " ADD COLUMN " + step.column + " " +
              step.definition);
    } catch (const SQLite::Exception& e) {
      // A step that cannot be applied is skipped; the others still run.
      std::cerr << "user database " << path_to_utf8(_path) << ": column " << step.table << "."
                << step.column << " not added: " << e.what() << '\n';
    }
  }
}

void UserDB::_queue(SQLite::Database& db, const MirrorCall& call) {
  if (_mysql) _mysql->add(db, call);
}

// Queues the whole user row as the open transaction sees it, so it must be called after the update
// and before the commit. It takes the row from get_user, not from the caller's id, which fits
// because get_or_create_user inserts only when it finds no user.
void UserDB::_queue_full_row(SQLite::Database& db) {
  if (!_mysql) return;
  const Record user = get_user();
  const std::string id = user.text("user_id");
  if (id.empty()) return;
  Record fields;
  for (const auto& [name, value] : user) {
    if (name != "user_id" && !std::holds_alternative<std::monostate>(value)) {
      fields.set(name, value);
    }
  }
  _mysql->add(db, MirrorCall::upsert_user(id, fields));
}

void UserDB::_wake_mirror() {
  if (_mysql) _mysql->wake();
}

// Writes without queueing a mirror call, as used for the position and the display options. A later
// _queue_full_row still puts these columns into its fields.
template <class... Args>
void UserDB::_write_local(const char* sql, const Args&... args) {
  SQLite::Database& db = _conn();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  run(db, sql, args...);
  tx.commit();
}

// The update and the mirror call made from the reread row commit together or not at all, so the
// mirror is never told of a change that was rolled back. The wake comes after the commit, because
// the sender's own connection cannot see the change before that.
template <class... Args>
void UserDB::_write_user(const char* sql, const Args&... args) {
  SQLite::Database& db = _conn();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  run(db, sql, args...);
  _queue_full_row(db);
  tx.commit();
  _wake_mirror();
}

void UserDB::set_mysql(std::shared_ptr<Mirror> mirror) {
  // The old sender may still be sending; it gets what is queued until it ends.
  _mysql.reset();
  if (!mirror) return;
  _mysql = std::make_unique<MirrorOutbox>(_path, std::move(mirror));
  SQLite::Database& db = _conn();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  // A newly attached mirror may know nothing of this user yet, so it starts from the complete row
  // rather than from the next change.
  _queue_full_row(db);
  tx.commit();
  _wake_mirror();
}

std::string UserDB::get_or_create_user() {
  SQLite::Database& db = _conn();
  {
    SQLite::Statement first(db, "SELECT user_id FROM user LIMIT 1");
    if (first.executeStep()) return first.getColumn(0).getString();
  }
  const std::string id = make_uuid4(*_rng);
  const std::string now = iso_timestamp(_clock->now());
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  run(db, "INSERT INTO user (user_id, register_time, created_at) VALUES (?, ?, ?)", id, now, now);
  _queue(db, MirrorCall::upsert_user(id, Record{{"register_time", now}, {"created_at", now}}));
  tx.commit();
  _wake_mirror();
  return id;
}

Record UserDB::get_user() {
  SQLite::Statement query(_conn(), "SELECT * FROM user LIMIT 1");
  return query.executeStep() ? row_to_record(query) : Record{};
}

std::optional<Record> UserDB::_user_row(const std::string& user_id) {
  SQLite::Statement query(_conn(), "SELECT * FROM user WHERE user_id = ?");
  query.bind(1, user_id);
  if (!query.executeStep()) return std::nullopt;
  return row_to_record(query);
}

void UserDB::_store_answers(const std::string& user_id, int has_nodule, int daily_freq,
                            int stress_level) {
  _write_user(
      "UPDATE user SET has_nodule = ?, daily_complaint_frequency = ?, stress_level = ?, "
      "grudge_speed_multiplier = ?, is_onboarded = 1 WHERE user_id = ?",
      has_nodule, daily_freq, stress_level, grudge_multiplier(has_nodule, daily_freq, stress_level),
      user_id);
}

void UserDB::update_onboarding(const std::string& user_id, int has_nodule, int daily_freq,
                               int stress_level) {
  _store_answers(user_id, has_nodule, daily_freq, stress_level);
}

void UserDB::update_health_profile(const std::string& user_id, int has_nodule, int daily_freq,
                                   int stress_level) {
  _store_answers(user_id, has_nodule, daily_freq, stress_level);
}

void UserDB::update_user_info(const std::string& user_id,
                              const std::optional<std::string>& nickname,
                              const std::optional<std::string>& phone) {
  SQLite::Database& db = _conn();
  // Both updates share one transaction, so a failure in the second also undoes the first. An
  // absent value leaves its column alone, while an empty string is stored.
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  if (nickname) run(db, "UPDATE user SET nickname = ? WHERE user_id = ?", *nickname, user_id);
  if (phone) run(db, "UPDATE user SET phone = ? WHERE user_id = ?", *phone, user_id);
  _queue_full_row(db);
  tx.commit();
  _wake_mirror();
}

void UserDB::update_screenshot_dir(const std::string& user_id, const std::string& path) {
  _write_user("UPDATE user SET screenshot_dir = ? WHERE user_id = ?", path, user_id);
}

void UserDB::update_hotkey(const std::string& user_id, const std::string& hotkey) {
  _write_user("UPDATE user SET hotkey = ? WHERE user_id = ?", hotkey, user_id);
}

void UserDB::update_position(const std::string& user_id, int x, int y) {
  _write_local("UPDATE user SET pos_x = ?, pos_y = ? WHERE user_id = ?", x, y, user_id);
}

void UserDB::update_display_options(const std::string& user_id, bool remember_position,
                                    bool auto_hide_fullscreen) {
  _write_local("UPDATE user SET remember_position = ?, auto_hide_fullscreen = ? WHERE user_id = ?",
               int{remember_position}, int{auto_hide_fullscreen}, user_id);
}

double UserDB::get_grudge_multiplier(const std::string& user_id) {
  const auto user = _user_row(user_id);
  if (!user) return 1.0;
  const double m = user->real("grudge_speed_multiplier");
  return m == 0.0 ? 1.0 : m;
}

bool UserDB::is_onboarded(const std::string& user_id) {
  const auto user = _user_row(user_id);
  return user && user->integer("is_onboarded") != 0;
}

void UserDB::update_complaint(const std::string& user_id, const std::string& text, double grudge,
                              int level, const std::vector<std::string>& keywords) {
  // One clock reading serves both date and timestamp, so a call at midnight cannot file the
  // complaint under one day with a time from the next.
  const LocalDateTime now = _clock->now();
  const std::string timestamp = iso_timestamp(now);
  const std::string joined = join(keywords, ",");
  SQLite::Database& db = _conn();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  run(db,
      "INSERT INTO complaint_log (user_id, date, timestamp, text, grudge, "
      "level, keywords) VALUES (?, ?, ?, ?, ?, ?, ?)",
      user_id, iso_date(now.date()), timestamp, text, grudge, level, joined);
  run(db,
      "UPDATE user SET last_complaint_time = ?, "
      "total_complaints = total_complaints + 1, current_grudge = ? "
      "WHERE user_id = ?",
      timestamp, grudge, user_id);
  // Skipped without a mirror, so that no random key is drawn for nothing. Only the two user fields
  // named here go out, not the full row.
  if (_mysql) {
    // Its own key lets the mirror take a complaint sent twice only once.
    _queue(db, MirrorCall::insert_complaint(user_id, make_uuid4(*_rng), iso_date(now.date()),
                                            timestamp, text, grudge, level, joined));
    _queue(db, MirrorCall::upsert_user(user_id, Record{{"last_complaint_time", timestamp},
                                                       {"current_grudge", grudge}}));
  }
  tx.commit();
  _wake_mirror();
}

bool UserDB::try_update_complaint(const std::string& user_id, const std::string& text,
                                  double grudge, int level,
                                  const std::vector<std::string>& keywords) {
  // Its destructor puts the normal time-out back however the function is left: by returning true
  // or false, or by an exception. Otherwise later writes on the same connection would keep the
  // time-out meant for this try.
  struct WaitAgain {
    SQLite::Database& db;
    ~WaitAgain() { db.setBusyTimeout(BUSY_TIMEOUT_MS); }
  } wait_again{_conn()};
  wait_again.db.setBusyTimeout(TRY_BUSY_TIMEOUT_MS);
  try {
    update_complaint(user_id, text, grudge, level, keywords);
    return true;
  } catch (const SQLite::Exception& e) {
    // The low byte is SQLite's primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
    // SQLITE_BUSY. Only a lock conflict makes the result false, so the caller can try again; other
    // errors are passed on.
    if ((e.getErrorCode() & 0xff) == SQLITE_BUSY) return false;  // rolled back: nothing written
    throw;
  }
}

void UserDB::update_screenshot(const std::string& user_id) {
  _write_user("UPDATE user SET total_screenshots = total_screenshots + 1 WHERE user_id = ?",
              user_id);
}

void UserDB::update_reset(const std::string& user_id) {
  _write_user(
      "UPDATE user SET total_resets = total_resets + 1, current_grudge = 0 WHERE user_id = ?",
      user_id);
}

std::vector<Record> UserDB::get_today_complaints(const std::string& user_id,
                                                 std::optional<Date> day) {
  SQLite::Statement query(_conn(),
                          "SELECT * FROM complaint_log WHERE user_id = ? AND date = ? "
                          "ORDER BY timestamp ASC");
  query.bind(1, user_id);
  query.bind(2, iso_date(day.value_or(_clock->today())));
  std::vector<Record> rows;
  while (query.executeStep()) rows.push_back(row_to_record(query));
  return rows;
}

Record UserDB::get_daily_mood(const std::string& user_id, const Date& day) {
  SQLite::Statement query(_conn(), "SELECT * FROM daily_mood WHERE user_id = ? AND date = ?");
  query.bind(1, user_id);
  query.bind(2, iso_date(day));
  return query.executeStep() ? row_to_record(query) : Record{};
}

// Gives the figures for the whole day: the complaints still in the log merged with the daily_mood
// row of an earlier summary. daily_summarize calls it inside its transaction, before it replaces
// that row and deletes the log rows, as both inputs are lost after that.
UserDB::DayFigures UserDB::day_figures(const std::string& user_id, const Date& day) {
  const std::vector<Record> rows = get_today_complaints(user_id, day);
  // Without new complaints the count is 0 even if the day has a summary, and daily_summarize then
  // leaves that summary as it is.
  if (rows.empty()) return {};
  double sum = 0.0;
  DayFigures figures{
      0.0, rows.front().real("grudge"), static_cast<std::int64_t>(rows.size()), false, {}};
  std::vector<std::string> words;
  for (const Record& row : rows) {
    sum += row.real("grudge");
    figures.max_grudge = std::max(figures.max_grudge, row.real("grudge"));
    const std::vector<std::string> found = split_keywords(row.text("keywords"));
    words.insert(words.end(), found.begin(), found.end());
  }
  // A day summarised before (quit and restart on the same day) keeps its first batch.
  if (const Record earlier = get_daily_mood(user_id, day); !earlier.empty()) {
    const std::int64_t earlier_count = earlier.integer("complaint_count");
    // The average times its count restores the earlier sum. Two new complaints of 80 and 90 with
    // an earlier 3 averaging 60 give 170 + 180 = 350 over 5, an average of 70; averaging the two
    // averages would give 72.5.
    sum += earlier.real("avg_grudge") * static_cast<double>(earlier_count);
    figures.count += earlier_count;
    figures.max_grudge = std::max(figures.max_grudge, earlier.real("max_grudge"));
    figures.was_high = earlier.real("max_grudge") >= HIGH_DAY_GRUDGE;
    // The earlier batch keeps only its ranked words, each counted once, ahead of the new
    // batch's (they came first in the day).
    std::vector<std::string> kept = split_keywords(earlier.text("keywords"));
    words.insert(words.begin(), kept.begin(), kept.end());
  }
  figures.avg_grudge = sum / static_cast<double>(figures.count);
  figures.keywords = most_frequent(words, DAY_KEYWORDS);
  return figures;
}

void UserDB::daily_summarize(const std::string& user_id, const std::string& summary,
                             std::optional<Date> day) {
  const Date date = day.value_or(_clock->today());
  const std::string date_text = iso_date(date);
  SQLite::Database& db = _conn();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  const DayFigures day_total = day_figures(user_id, date);
  // Leaving without a commit rolls the transaction back; nothing has been written at this point.
  if (day_total.count == 0) return;
  // Bound by position, so the names must follow the member order of DayFigures.
  const auto& [avg, max, count, was_high, keywords] = day_total;

  run(db,
      "INSERT OR REPLACE INTO daily_mood (user_id, date, summary, "
      "avg_grudge, max_grudge, complaint_count, created_at, keywords) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      user_id, date_text, summary, avg, max, count, iso_timestamp(_clock->now()),
      join(keywords, ","));

  // These rows now live on in the day's figures. Left in the log, they would be counted a second
  // time by the next summary of the same day, which is why deletion and summary share a
  // transaction.
  run(db, "DELETE FROM complaint_log WHERE user_id = ? AND date = ?", user_id, date_text);

  // The high-day run counts a day once, however often it is summarised.
  std::int64_t high_run = _user_row(user_id).value_or(Record{}).integer("consecutive_high_days");
  // With a run of 2, the day's first high summary makes it 3; a second one finds was_high set and
  // keeps 3. A maximum below the limit sets it to 0.
  if (max < HIGH_DAY_GRUDGE) {
    high_run = 0;
  } else if (!was_high) {
    high_run += 1;
  }
  run(db,
      "UPDATE user SET daily_summary = ?, avg_daily_grudge = ?, "
      "yesterday_max_grudge = ?, consecutive_high_days = ? "
      "WHERE user_id = ?",
      summary, avg, max, high_run, user_id);
  _queue(db, MirrorCall::upsert_daily_mood(user_id, date_text, summary, avg, max,
                                           static_cast<int>(count)));
  _queue(db, MirrorCall::delete_complaints(user_id, date_text));
  _queue(db, MirrorCall::upsert_user(user_id, Record{{"daily_summary", summary},
                                                     {"avg_daily_grudge", avg},
                                                     {"yesterday_max_grudge", max}}));
  tx.commit();
  _wake_mirror();
}

double UserDB::get_inherited_grudge(const std::string& user_id) {
  const auto user = _user_row(user_id);
  if (!user) return 0.0;
  // All or nothing: the peak of the day summarised last, whichever day that was, decides between
  // INHERITED_GRUDGE and 0.
  return user->real("yesterday_max_grudge") >= HIGH_DAY_GRUDGE ? INHERITED_GRUDGE : 0.0;
}

// Newest first. The limit counts rows, not calendar days: with summaries for only every other day,
// 7 rows reach back about two weeks.
std::vector<Record> UserDB::get_daily_mood_history(const std::string& user_id, int days) {
  SQLite::Statement query(_conn(),
                          "SELECT * FROM daily_mood WHERE user_id = ? ORDER BY date DESC LIMIT ?");
  query.bind(1, user_id);
  query.bind(2, days);
  std::vector<Record> rows;
  while (query.executeStep()) rows.push_back(row_to_record(query));
  return rows;
}

int UserDB::update_daily_active(const std::string& user_id) {
  const auto user = _user_row(user_id);
  if (!user) return 0;
  const Date today = _clock->today();
  const std::string last = user->text("last_active_date");
  auto streak = static_cast<int>(user->integer("consecutive_active_days"));
  // Later calls on the same day write nothing, so the streak grows at most once a day.
  if (last == iso_date(today)) return streak;

  const std::optional<Date> last_date = parse_iso_date(last);
  if (!last_date) {
    streak = 1;  // never active before, or a date that does not parse
  } else {
    // Day numbers turn month and year ends into plain subtraction. Active last on Monday with a
    // streak of 4: Tuesday gives d = 1 and a streak of 5, Thursday d = 3 and a streak of 1. A last
    // date later than today gives a negative d, which keeps the streak.
    const long d = days_from_civil(today) - days_from_civil(*last_date);
    if (d == 1) {
      streak += 1;
    } else if (d > 1) {
      streak = 1;
    }
  }
  _write_user("UPDATE user SET consecutive_active_days = ?, last_active_date = ? WHERE user_id = ?",
              streak, iso_date(today), user_id);
  return streak;
}

// Reads without writing: a streak last extended yesterday still counts, since today can still
// continue it. With a gap of two days or more the answer is 0, although the stored number stays
// until update_daily_active runs.
int UserDB::get_consecutive_active_days(const std::string& user_id) {
  const auto user = _user_row(user_id);
  if (!user) return 0;
  const std::optional<Date> last = parse_iso_date(user->text("last_active_date"));
  if (!last) return 0;
  if (days_from_civil(_clock->today()) - days_from_civil(*last) > 1) return 0;
  return static_cast<int>(user->integer("consecutive_active_days"));
}

}  // namespace vexling
