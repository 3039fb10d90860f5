/*
 * Mirrors users, complaints and daily moods to a MySQL server through a small pool of connections.
 * The public calls build a statement and its parameters and pass them to execute_query,
 * execute_update or execute_insert, which run them through _with_connection: it borrows a
 * connection, turns a failure into a neutral result and gives the connection back. Autocommit is
 * off, so a write lasts only once its lambda commits. A thread-local flag records whether the last
 * call failed for a passing reason, and a generation number retires connections opened under older
 * settings. Without the client library, a stub Connection that never opens takes the real one's
 * place.
 */
#include "core/mysql_client.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "build_config.h"
#include "core/remote_settings.h"
#include "util/clock.h"

#if VEXLING_WITH_MYSQL
#include <errmsg.h>
#include <mysql.h>
#endif

namespace vexling {

// Time-outs in seconds: a server that stops answering holds a call at most this long.
const MySQLSettings MYSQL_CONFIG{
    {"host", "127.0.0.1"},    {"port", "3306"},        {"user", "vexling"},
    {"password", ""},         {"database", "vexling"}, {"charset", "utf8mb4"},
    {"connect_timeout", "2"}, {"read_timeout", "5"},   {"write_timeout", "5"},
};

// Starts from the built-in settings and lets the remote settings override them key by key. Only
// keys present in MYSQL_CONFIG are looked up, under names such as mysql.host.
MySQLSettings default_mysql_settings() {
  const RemoteSettings remote = RemoteSettings::load();
  MySQLSettings settings = MYSQL_CONFIG;
  for (auto& [key, value] : settings) {
    if (auto configured = remote.get("mysql." + key)) value = std::move(*configured);
  }
  return settings;
}

namespace {

// TEXT columns carry no literal default (strict servers refuse one); complaint texts may be
// pasted megabytes, beyond TEXT's 64 KiB.
constexpr std::array<const char*, 3> SCHEMA{
    "CREATE TABLE IF NOT EXISTS `user` ("
    " `user_id` VARCHAR(36) NOT NULL PRIMARY KEY,"
    " `phone` VARCHAR(20) DEFAULT '',"
    " `nickname` VARCHAR(50) DEFAULT '',"
    " `register_time` DATETIME NOT NULL,"
    " `last_complaint_time` DATETIME NULL,"
    " `total_complaints` INT DEFAULT 0,"
    " `total_screenshots` INT DEFAULT 0,"
    " `total_resets` INT DEFAULT 0,"
    " `avg_daily_grudge` FLOAT DEFAULT 0.0,"
    " `daily_summary` TEXT,"
    " `current_grudge` FLOAT DEFAULT 0.0,"
    " `yesterday_max_grudge` FLOAT DEFAULT 0.0,"
    " `consecutive_high_days` INT DEFAULT 0,"
    " `created_at` DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " `has_nodule` INT DEFAULT -1,"
    " `daily_complaint_frequency` INT DEFAULT -1,"
    " `stress_level` INT DEFAULT -1,"
    " `grudge_speed_multiplier` FLOAT DEFAULT 1.0,"
    " `screenshot_dir` VARCHAR(500) DEFAULT '',"
    " `hotkey` VARCHAR(20) DEFAULT 'f1',"
    " `is_onboarded` INT DEFAULT 0"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",

    "CREATE TABLE IF NOT EXISTS `daily_mood` ("
    " `id` INT AUTO_INCREMENT PRIMARY KEY,"
    " `user_id` VARCHAR(36) NOT NULL,"
    " `date` DATE NOT NULL,"
    " `summary` TEXT,"
    " `avg_grudge` FLOAT DEFAULT 0.0,"
    " `max_grudge` FLOAT DEFAULT 0.0,"
    " `complaint_count` INT DEFAULT 0,"
    " `created_at` DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " UNIQUE KEY `uk_user_date` (`user_id`, `date`),"
    " INDEX `idx_user_id` (`user_id`)"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",

    "CREATE TABLE IF NOT EXISTS `complaint_log` ("
    " `id` INT AUTO_INCREMENT PRIMARY KEY,"
    " `user_id` VARCHAR(36) NOT NULL,"
    " `date` DATE NOT NULL,"
    " `timestamp` DATETIME NOT NULL,"
    " `text` MEDIUMTEXT,"
    " `grudge` FLOAT DEFAULT 0.0,"
    " `level` INT DEFAULT 0,"
    " `keywords` MEDIUMTEXT,"
    " `complaint_key` VARCHAR(36) NULL,"
    " INDEX `idx_user_date` (`user_id`, `date`),"
    " UNIQUE KEY `uk_complaint_key` (`complaint_key`)"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
};

// Mirrors created before complaints carried their key get the column here. Older rows keep
// NULL, which the unique key allows any number of times.
constexpr const char* HAS_COMPLAINT_KEY =
    "SELECT COUNT(*) AS `n` FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
    "AND TABLE_NAME = 'complaint_log' AND COLUMN_NAME = 'complaint_key'";
// Run only after HAS_COMPLAINT_KEY has counted 0, since adding a column that exists is an error.
constexpr const char* ADD_COMPLAINT_KEY =
    "ALTER TABLE `complaint_log` ADD COLUMN `complaint_key` VARCHAR(36) NULL, "
    "ADD UNIQUE KEY `uk_complaint_key` (`complaint_key`)";

// Column names of the mirror's user table besides user_id: the only keys upsert_user turns
// into statement text.
constexpr std::array<std::string_view, 20> USER_COLUMNS{
    "phone",
    "nickname",
    "register_time",
    "last_complaint_time",
    "total_complaints",
    "total_screenshots",
    "total_resets",
    "avg_daily_grudge",
    "daily_summary",
    "current_grudge",
    "yesterday_max_grudge",
    "consecutive_high_days",
    "created_at",
    "has_nodule",
    "daily_complaint_frequency",
    "stress_level",
    "grudge_speed_multiplier",
    "screenshot_dir",
    "hotkey",
    "is_onboarded",
};
// The part of USER_COLUMNS whose values upsert_user passes through datetime_param first.
constexpr std::array<std::string_view, 3> USER_DATETIME_COLUMNS{
    "register_time", "last_complaint_time", "created_at"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Local ISO date-time text as strict servers take it for DATETIME: "T" becomes a space;
// the local store's empty text means no time at all.
Value datetime_param(const Value& value) {
  // Numbers and NULL pass through unchanged; only text needs rewriting.
  const auto* text = std::get_if<std::string>(&value);
  if (text == nullptr) return value;
  if (text->empty()) return std::monostate{};
  std::string out = *text;
  // In YYYY-MM-DDTHH:MM:SS the T stands at index 10. The size test keeps the index in range and
  // leaves a bare date of 10 characters as it is.
  if (out.size() > 10 && out[10] == 'T') out[10] = ' ';
  return out;
}

// Thrown while a statement runs or commits and caught in _with_connection, so it does not reach
// callers of the client. Code 0 marks a failure found on this side, such as a wrong number of
// parameters.
struct MySQLError {
  unsigned code;
};

// Both codes also lie in the range is_transient accepts, so a lost connection counts as worth
// another try.
bool is_connection_lost(unsigned code) { return code == 2006 || code == 2013; }

// Errors after which the same statement may well succeed later: the client library's own
// (2000-2999: no server, lost connection, time-outs), a lock wait or deadlock, a server
// going down or a killed connection.
bool is_transient(unsigned code) {
  // For example, 2013 and 1213 are transient, while a duplicate key, 1062, is not: the same
  // statement would fail again.
  return (code >= 2000 && code < 3000) || code == 1205 || code == 1213 || code == 1053 ||
         code == 1927;
}

// Whether the last call on this thread that went to the server failed for want of it.
thread_local bool last_unreached = false;

}  // namespace

#if VEXLING_WITH_MYSQL

namespace {

// A FLOAT column read through its shortest decimal form, as a text protocol would give it
// (1.6 rather than 1.600000023841858).
double widen(float value) {
  // to_chars without a precision writes the shortest text that reads back as the same float, which
  // fits easily in 32 characters.
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  // Stands as the result should the parse below fail.
  double out = value;
  std::from_chars(text.data(), end, out);
  return out;
}

// The bind points into value instead of copying it, so value must stay alive and unmoved until the
// statement has been executed.
void bind_param(MYSQL_BIND& bind, const Value& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    bind.buffer_type = MYSQL_TYPE_LONGLONG;
    // MYSQL_BIND serves input and output alike and takes a non-const pointer; for a parameter the
    // library only reads through it.
    bind.buffer = const_cast<std::int64_t*>(i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    bind.buffer_type = MYSQL_TYPE_DOUBLE;
    bind.buffer = const_cast<double*>(d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = const_cast<char*>(s->data());
    // The explicit size lets text with zero bytes inside go through whole.
    bind.buffer_length = s->size();
  } else {
    bind.buffer_type = MYSQL_TYPE_NULL;
  }
}

// Storage for one result column of the row being fetched.
struct ResultColumn {
  // The type asked of the library, not always the column's own. bind_to sets it, and value() uses
  // it to pick the member that holds the data.
  enum_field_types type = MYSQL_TYPE_STRING;
  std::int64_t integer = 0;
  float real4 = 0;
  double real8 = 0;
  MYSQL_TIME time{};
  std::string text;
  // Written by the library at each fetch: the real byte length of this row's value.
  unsigned long length = 0;
  my_bool is_null = 0;
  my_bool error = 0;

  // Directs the library to write the column into this object's members. The object must not move
  // afterwards, because the bind keeps their addresses.
  void bind_to(MYSQL_BIND& bind, const MYSQL_FIELD& field) {
    switch (field.type) {
      case MYSQL_TYPE_TINY:
      case MYSQL_TYPE_SHORT:
      case MYSQL_TYPE_INT24:
      case MYSQL_TYPE_LONG:
      case MYSQL_TYPE_LONGLONG:
      case MYSQL_TYPE_YEAR:
        // Every integer width is requested as 64 bits and converted by the library, so value() has
        // a single integer case.
        type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &integer;
        break;
      case MYSQL_TYPE_FLOAT:
        type = MYSQL_TYPE_FLOAT;
        bind.buffer = &real4;
        break;
      case MYSQL_TYPE_DOUBLE:
        type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &real8;
        break;
      case MYSQL_TYPE_DATE:
        type = MYSQL_TYPE_DATE;
        bind.buffer = &time;
        break;
      case MYSQL_TYPE_DATETIME:
      case MYSQL_TYPE_TIMESTAMP:
        type = MYSQL_TYPE_DATETIME;
        bind.buffer = &time;
        break;
      default:
        type = MYSQL_TYPE_STRING;
        // max_length is the longest value in the stored result. The extra byte keeps the buffer
        // non-empty even when every value is empty or NULL.
        text.resize(field.max_length + 1);
        bind.buffer = text.data();
        bind.buffer_length = text.size();
        break;
    }
    bind.buffer_type = type;
    bind.length = &length;
    bind.is_null = &is_null;
    bind.error = &error;
  }

  Value value() const {
    // Checked first, because for a NULL the buffers may still hold the previous row's data.
    if (is_null) return std::monostate{};
    switch (type) {
      case MYSQL_TYPE_LONGLONG:
        return integer;
      case MYSQL_TYPE_FLOAT:
        return widen(real4);
      case MYSQL_TYPE_DOUBLE:
        return real8;
      case MYSQL_TYPE_DATE:
        return iso_date(local_time().date());
      case MYSQL_TYPE_DATETIME:
        return iso_timestamp(local_time());
      default:
        // The buffer is as long as the longest value and is reused for each row: with a longest
        // value of 12 bytes it holds 13, and a 5-byte value must be cut to 5.
        return text.substr(0, length);
    }
  }

  LocalDateTime local_time() const {
    return {static_cast<int>(time.year),       static_cast<int>(time.month),
            static_cast<int>(time.day),        static_cast<int>(time.hour),
            static_cast<int>(time.minute),     static_cast<int>(time.second),
            static_cast<int>(time.second_part)};
  }
};

// Deleters for unique_ptr, so that statements and metadata are released also when a MySQLError
// unwinds the call.
struct StatementCloser {
  void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
struct ResultFreer {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

// Reads the code while the statement is still open; unwinding closes it right after.
[[noreturn]] void fail(MYSQL_STMT* statement) { throw MySQLError{mysql_stmt_errno(statement)}; }

// Reads the whole result of an executed statement into records. The order matters: the attribute
// is set before the result is stored, the metadata is read after that, and the buffers are sized
// from it and bound before the first fetch.
std::vector<Record> fetch_rows(MYSQL_STMT* statement) {
  // A statement without a result set, such as an INSERT or a CREATE TABLE, has no columns and
  // yields no rows.
  if (mysql_stmt_field_count(statement) == 0) return {};
  const my_bool update_max_length = 1;
  // Without this attribute max_length is not computed for prepared statements, and the text
  // buffers would be too short.
  mysql_stmt_attr_set(statement, STMT_ATTR_UPDATE_MAX_LENGTH, &update_max_length);
  if (mysql_stmt_store_result(statement) != 0) fail(statement);
  // Taken after store_result, so the fields carry the longest value of each column.
  const std::unique_ptr<MYSQL_RES, ResultFreer> meta(mysql_stmt_result_metadata(statement));
  if (!meta) fail(statement);
  const unsigned count = mysql_num_fields(meta.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
  // Sized once and never grown: the binds point into these elements, and a reallocation would
  // leave them dangling.
  std::vector<ResultColumn> columns(count);
  std::vector<MYSQL_BIND> binds(count);
  for (unsigned i = 0; i < count; ++i) columns[i].bind_to(binds[i], fields[i]);
  if (mysql_stmt_bind_result(statement, binds.data()) != 0) fail(statement);

  std::vector<Record> rows;
  for (;;) {
    const int status = mysql_stmt_fetch(statement);
    if (status == MYSQL_NO_DATA) break;
    // A fetch that reports truncated data also lands here, so no shortened value gets into a
    // record.
    if (status != 0) fail(statement);
    Record row;
    for (unsigned i = 0; i < count; ++i) row.set(fields[i].name, columns[i].value());
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// Owns one server handle with autocommit off. run() leaves its transaction open, so whoever calls
// it must commit or roll back before the connection returns to the pool.
class MySQLClient::Connection {
 public:
  // None on any failure, a missing setting included.
  static std::unique_ptr<Connection> open(const MySQLSettings& settings) {
    // Library initialisation is not thread-safe, and several threads may open their first
    // connection at once; call_once lets one do it while the others wait.
    static std::once_flag library_ready;
    std::call_once(library_ready, [] { mysql_library_init(0, nullptr, nullptr); });

    const auto setting = [&](const char* key) -> const std::string* {
      const auto it = settings.find(key);
      return it == settings.end() ? nullptr : &it->second;
    };
    const auto number = [](const std::string* text, unsigned max) -> std::optional<unsigned> {
      if (text == nullptr) return std::nullopt;
      unsigned value = 0;
      const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
      // The whole text must be a number from 1 to max: as a port "3306" passes, while "0", "3306x"
      // and "70000" do not.
      if (ec != std::errc{} || end != text->data() + text->size() || value == 0 || value > max) {
        return std::nullopt;
      }
      return value;
    };
    // A time-out the settings lack is the built-in one.
    const auto timeout = [&](const char* key) {
      // Only an absent time-out falls back. One that is present but malformed or too large gives
      // no value, and open refuses the settings.
      const std::string* text = setting(key);
      return number(text ? text : &MYSQL_CONFIG.at(key), RemoteSettings::MAX_TIMEOUT_SECONDS);
    };
    const std::string *host = setting("host"), *user = setting("user"),
                      *password = setting("password"), *database = setting("database"),
                      *charset = setting("charset");
    const auto port = number(setting("port"), 65535);
    const auto connect_timeout = timeout("connect_timeout");
    const auto read_timeout = timeout("read_timeout");
    const auto write_timeout = timeout("write_timeout");
    if (!host || !user || !password || !database || !port || !connect_timeout || !read_timeout ||
        !write_timeout) {
      return nullptr;
    }

    MYSQL* handle = mysql_init(nullptr);
    if (handle == nullptr) return nullptr;
    // Takes ownership at once, so that each later return closes the handle. The options below must
    // be set before connecting to have effect.
    std::unique_ptr<Connection> connection(new Connection(handle));
    // Reconnecting behind our back would lose the session settings and any open
    // transaction; a lost connection is replaced by a fresh one instead.
    const my_bool reconnect = 0;
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &*connect_timeout);
    mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &*read_timeout);
    mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &*write_timeout);
    mysql_options(handle, MYSQL_OPT_RECONNECT, &reconnect);
    mysql_options(handle, MYSQL_SET_CHARSET_NAME,
                  charset ? charset->c_str() : MYSQL_CONFIG.at("charset").c_str());
    // Turning autocommit off is part of opening: a connection on which it fails is not used, since
    // rollback could not undo its statements.
    if (!mysql_real_connect(handle, host->c_str(), user->c_str(), password->c_str(),
                            database->c_str(), *port, nullptr, 0) ||
        mysql_autocommit(handle, 0) != 0) {
      return nullptr;
    }
    return connection;
  }

  ~Connection() { mysql_close(_handle); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ping() { return mysql_ping(_handle) == 0; }

  // Prepares, binds, executes and fetches one statement, throwing MySQLError when a step fails.
  // The values travel as parameters, apart from the statement text, and must match its
  // placeholders in number and order.
  std::vector<Record> run(const std::string& statement, const std::vector<Value>& params) {
    const std::unique_ptr<MYSQL_STMT, StatementCloser> prepared(mysql_stmt_init(_handle));
    if (!prepared) throw MySQLError{mysql_errno(_handle)};
    MYSQL_STMT* s = prepared.get();
    if (mysql_stmt_prepare(s, statement.data(), statement.size()) != 0) fail(s);
    // Checked here because the library takes only a pointer to the binds and would read past the
    // end of a shorter array.
    if (mysql_stmt_param_count(s) != params.size()) throw MySQLError{0};
    // Value-initialised to zero, which matters because bind_param fills in only some of the
    // fields.
    std::vector<MYSQL_BIND> binds(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) bind_param(binds[i], params[i]);
    if (!binds.empty() && mysql_stmt_bind_param(s, binds.data()) != 0) fail(s);
    if (mysql_stmt_execute(s) != 0) fail(s);
    // Taken before the statement closes on return; it is 0 when no auto-increment value was
    // generated.
    _insert_id = static_cast<std::int64_t>(mysql_stmt_insert_id(s));
    return fetch_rows(s);
  }

  void commit() {
    if (mysql_commit(_handle) != 0) throw MySQLError{mysql_errno(_handle)};
  }
  bool rollback() { return mysql_rollback(_handle) == 0; }
  std::int64_t insert_id() const { return _insert_id; }

  // The client's settings generation when this connection was opened; _return_connection compares
  // it with the current one.
  std::uint64_t generation = 0;

 private:
  explicit Connection(MYSQL* handle) : _handle(handle) {}

  MYSQL* _handle;
  std::int64_t _insert_id = 0;
};

// Frees what the client library keeps for the calling thread, so it has to run on the thread that
// is about to end.
void mysql_thread_done() { mysql_thread_end(); }

// True when the remote settings name at least one of the built-in keys. The settings are loaded
// anew at each call, and no connection is tried.
bool mysql_configured() {
  const RemoteSettings remote = RemoteSettings::load();
  return std::any_of(MYSQL_CONFIG.begin(), MYSQL_CONFIG.end(), [&](const auto& entry) {
    return remote.get("mysql." + entry.first).has_value();
  });
}

#else

// Built without the client library: no connection ever opens, so the rest never runs.
class MySQLClient::Connection {
 public:
  static std::unique_ptr<Connection> open(const MySQLSettings&) { return nullptr; }
  bool ping() { return false; }
  std::vector<Record> run(const std::string&, const std::vector<Value>&) { throw MySQLError{0}; }
  void commit() { throw MySQLError{0}; }
  bool rollback() { return false; }
  std::int64_t insert_id() const { return 0; }

  std::uint64_t generation = 0;
};

void mysql_thread_done() {}

bool mysql_configured() { return false; }

#endif

// Settings that are not empty are taken as given, without filling gaps from the defaults; a
// missing host, for instance, makes every open fail. No connection is made here.
MySQLClient::MySQLClient(MySQLSettings settings)
    : _settings(settings.empty() ? default_mysql_settings() : std::move(settings)) {}

// Defined here, where Connection is a complete type, because destroying the pool deletes
// connections.
MySQLClient::~MySQLClient() = default;

// Gives the most recently returned connection if it still answers, else a fresh one, or null when
// opening fails. A pooled connection that fails its ping is closed, and the rest of the pool is
// not tried.
std::unique_ptr<MySQLClient::Connection> MySQLClient::_get_connection() {
  MySQLSettings settings;
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(_pool_lock);
    if (!_pool.empty()) {
      std::unique_ptr<Connection> pooled = std::move(_pool.back());
      _pool.pop_back();
      if (pooled->ping()) return pooled;
    }
    // Settings and generation are copied under one lock so that they belong together. If
    // update_config runs while the connection is being opened, the old number gets it closed on
    // return.
    settings = _settings;
    generation = _generation;
  }
  // Opened without the lock: a slow server delays this caller, not others that want the pool.
  std::unique_ptr<Connection> fresh = Connection::open(settings);
  if (fresh) fresh->generation = generation;
  return fresh;
}

void MySQLClient::_return_connection(std::unique_ptr<Connection> connection) {
  if (!connection) return;
  const std::lock_guard lock(_pool_lock);
  // A connection opened before update_config, or one beyond the pool's size, is closed.
  if (connection->generation == _generation && _pool.size() < MAX_IDLE_CONNECTIONS) {
    _pool.push_back(std::move(connection));
  }
}

// Runs work on a pooled connection. On any failure the work is rolled back and the neutral
// result returned; a connection that was lost, or cannot even roll back, is dropped.
template <typename Result, typename Run>
Result MySQLClient::_with_connection(Result neutral, Run run) {
  // Assumes the worst until a connection is in hand, so the early return below already reports the
  // server as unreached.
  last_unreached = true;
  std::unique_ptr<Connection> connection = _get_connection();
  if (!connection) return neutral;
  last_unreached = false;
  std::optional<Result> result;
  try {
    result.emplace(run(*connection));
  } catch (const MySQLError& e) {
    // A lasting error, such as a rejected statement, leaves the flag false: the server was reached
    // and sending the same again would not help.
    last_unreached = is_transient(e.code);
    // A lost connection is not asked to roll back; the server discards its open transaction. The
    // reset leaves null, which _return_connection ignores.
    if (is_connection_lost(e.code) || !connection->rollback()) connection.reset();
  } catch (const std::exception&) {
    if (!connection->rollback()) connection.reset();
  }
  _return_connection(std::move(connection));
  // result stays empty when run threw, and that is what selects the neutral value.
  return result ? std::move(*result) : neutral;
}

// Creates the tables and adds the complaint key column where it is absent. CREATE TABLE and ALTER
// TABLE commit by themselves in MySQL, so a failure halfway keeps the finished steps, and the IF
// NOT EXISTS clauses let a later attempt pass over them.
bool MySQLClient::initialize() {
  // Set before trying, so that a failure is not retried until update_config.
  if (_initialized.exchange(true)) return _available;
  const bool created = _with_connection(false, [](Connection& connection) {
    for (const char* statement : SCHEMA) connection.run(statement, {});
    // A COUNT query without grouping gives exactly one row, so front() is valid.
    if (connection.run(HAS_COMPLAINT_KEY, {}).front().integer("n") == 0) {
      connection.run(ADD_COMPLAINT_KEY, {});
    }
    connection.commit();
    return true;
  });
  _available = created;
  return created;
}

// The first call may connect and create tables; later ones answer from the stored flag until
// update_config clears it.
bool MySQLClient::is_available() { return _initialized ? _available.load() : initialize(); }

// An empty result can mean no rows or a failure; last_call_unreached tells the transient failures
// apart.
std::vector<Record> MySQLClient::execute_query(const std::string& statement,
                                               const std::vector<Value>& params) {
  return _with_connection(std::vector<Record>{}, [&](Connection& connection) {
    std::vector<Record> rows = connection.run(statement, params);
    // Ends the read's transaction: a pooled connection must not keep an old snapshot.
    connection.rollback();
    return rows;
  });
}

// True means the statement ran and was committed, even if it matched no row.
bool MySQLClient::execute_update(const std::string& statement, const std::vector<Value>& params) {
  return _with_connection(false, [&](Connection& connection) {
    connection.run(statement, params);
    connection.commit();
    return true;
  });
}

// Gives the generated id, or nothing on failure. The id belongs to the connection that ran the
// statement, so it is read before that connection goes back to the pool.
std::optional<std::int64_t> MySQLClient::execute_insert(const std::string& statement,
                                                        const std::vector<Value>& params) {
  return _with_connection(std::optional<std::int64_t>{}, [&](Connection& connection) {
    connection.run(statement, params);
    connection.commit();
    return std::optional<std::int64_t>(connection.insert_id());
  });
}

// Updates the user's row if there is one, else inserts it. Column names cannot be parameters, so
// only names listed in USER_COLUMNS enter the statement; other fields are dropped without an
// error.
bool MySQLClient::upsert_user(const std::string& user_id, const Record& fields) {
  if (!is_available()) {
    // An earlier initialize may have failed, in which case nothing was sent now; the flag is set
    // by hand so that the caller sees an unreachable server.
    last_unreached = true;
    return false;
  }
  std::vector<std::string_view> columns;
  std::vector<Value> values;
  for (const auto& [name, value] : fields) {
    if (!contains(USER_COLUMNS, name)) continue;
    columns.push_back(name);
    values.push_back(contains(USER_DATETIME_COLUMNS, name) ? datetime_param(value) : value);
  }
  if (columns.empty()) {
    // Having nothing to write is no server fault, so an older true must not remain in the flag.
    last_unreached = false;
    return false;
  }

  const bool exists =
      !execute_query("SELECT `user_id` FROM `user` WHERE `user_id` = ?", {user_id}).empty();
  std::string statement;
  if (exists) {
    statement = "UPDATE `user` SET ";
    // The columns phone and hotkey become `phone` = ?, `hotkey` = ?, in the same order as values.
    for (std::size_t i = 0; i < columns.size(); ++i) {
      statement += (i ? ", `" : "`") + std::string(columns[i]) + "` = ?";
    }
    statement += " WHERE `user_id` = ?";
    // The placeholder for user_id comes last in the UPDATE, so its value goes to the end; in the
    // INSERT it comes first.
    values.emplace_back(user_id);
  } else {
    statement = "INSERT INTO `user` (`user_id`";
    for (const auto column : columns) statement += ", `" + std::string(column) + "`";
    statement += ") VALUES (?";
    for (std::size_t i = 0; i < columns.size(); ++i) statement += ", ?";
    statement += ")";
    values.insert(values.begin(), user_id);
  }
  return execute_update(statement, values);
}

// An empty record stands for an unknown user as well as for a failed query.
Record MySQLClient::get_user(const std::string& user_id) {
  std::vector<Record> rows = execute_query("SELECT * FROM `user` WHERE `user_id` = ?", {user_id});
  return rows.empty() ? Record{} : std::move(rows.front());
}

bool MySQLClient::insert_complaint(const std::string& user_id, const std::string& complaint_key,
                                   const std::string& date, const std::string& timestamp,
                                   const std::string& text, double grudge, int level,
                                   const std::string& keywords) {
  // A complaint sent again after a lost answer finds its key and changes nothing.
  return execute_update(
      "INSERT INTO `complaint_log` (`complaint_key`, `user_id`, `date`, `timestamp`, `text`, "
      "`grudge`, `level`, `keywords`) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
      "ON DUPLICATE KEY UPDATE `complaint_key` = `complaint_key`",
      {complaint_key, user_id, date, datetime_param(timestamp), text, grudge, std::int64_t{level},
       keywords});
}

// Speaks for the calling thread only and must be asked before that thread makes another call,
// which overwrites the flag.
bool MySQLClient::last_call_unreached() { return last_unreached; }

void MySQLClient::end_thread() { mysql_thread_done(); }

// Looks up the day's row and updates it by id, or inserts one if none was found. The two steps are
// separate transactions; the unique key on user and date refuses a second row for the same day.
bool MySQLClient::upsert_daily_mood(const std::string& user_id, const std::string& date,
                                    const std::string& summary, double avg_grudge,
                                    double max_grudge, int complaint_count) {
  const std::vector<Record> found = execute_query(
      "SELECT `id` FROM `daily_mood` WHERE `user_id` = ? AND `date` = ?", {user_id, date});
  if (!found.empty()) {
    return execute_update(
        "UPDATE `daily_mood` SET `summary` = ?, `avg_grudge` = ?, `max_grudge` = ?, "
        "`complaint_count` = ? WHERE `id` = ?",
        {summary, avg_grudge, max_grudge, std::int64_t{complaint_count},
         found.front().integer("id")});
  }
  return execute_update(
      "INSERT INTO `daily_mood` (`user_id`, `date`, `summary`, `avg_grudge`, `max_grudge`, "
      "`complaint_count`) VALUES (?, ?, ?, ?, ?, ?)",
      {user_id, date, summary, avg_grudge, max_grudge, std::int64_t{complaint_count}});
}

// Deleting from a day without complaints also succeeds.
bool MySQLClient::delete_complaints(const std::string& user_id, const std::string& date) {
  return execute_update("DELETE FROM `complaint_log` WHERE `user_id` = ? AND `date` = ?",
                        {user_id, date});
}

std::vector<Record> MySQLClient::get_complaints(const std::string& user_id,
                                                const std::string& date) {
  // id breaks ties: DATETIME keeps whole seconds only.
  return execute_query(
      "SELECT * FROM `complaint_log` WHERE `user_id` = ? AND `date` = ? "
      "ORDER BY `timestamp`, `id`",
      {user_id, date});
}

// The limit counts rows, not calendar days: with days at 7 it gives the seven latest summarised
// days, newest first, however far apart they lie.
std::vector<Record> MySQLClient::get_daily_mood_history(const std::string& user_id, int days) {
  return execute_query(
      "SELECT * FROM `daily_mood` WHERE `user_id` = ? ORDER BY `date` DESC LIMIT ?",
      {user_id, std::int64_t{days}});
}

// Merges the given keys into the current settings and keeps the rest. Clearing _initialized makes
// the next is_available connect and check the tables again.
void MySQLClient::update_config(const MySQLSettings& settings) {
  _initialized = false;
  _available = false;
  const std::lock_guard lock(_pool_lock);
  for (const auto& [key, value] : settings) _settings[key] = value;
  // Idle connections are closed just below, but borrowed ones cannot be. They carry the old
  // number, say 4 against a new 5, and are closed when they come back.
  ++_generation;
  _pool.clear();
}

namespace {

// Guards the shared_client pointer only; the client does its own locking.
std::mutex shared_client_lock;
std::shared_ptr<MySQLClient> shared_client;

}  // namespace

// Creates the client with default settings on first use. The caller shares ownership, so its
// client stays alive even if init_mysql replaces it meanwhile.
std::shared_ptr<MySQLClient> get_mysql_client() {
  const std::lock_guard lock(shared_client_lock);
  if (!shared_client) shared_client = std::make_shared<MySQLClient>();
  return shared_client;
}

// Replaces the shared client without connecting. Holders of the earlier client keep using it with
// its old settings until they ask for the shared one again.
std::shared_ptr<MySQLClient> init_mysql(const MySQLSettings& settings) {
  auto fresh = std::make_shared<MySQLClient>(settings);
  const std::lock_guard lock(shared_client_lock);
  shared_client = fresh;
  return fresh;
}

}  // namespace vexling
