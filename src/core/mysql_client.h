#pragma once
// Optional second copy of the local store on a MySQL/MariaDB server, written through the
// user database's hooks. Every failure ends in a neutral result (false, none, an empty list
// or map); nothing is thrown to the caller. Safe for callers on several threads.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/mirror.h"
#include "core/record.h"

namespace vexling {

// host, port, user, password, database, charset, and the time-outs in seconds
// connect_timeout, read_timeout, write_timeout (the built-in ones where missing).
using MySQLSettings = std::map<std::string, std::string>;

// The built-in values; the password is empty here and comes from the remote settings.
extern const MySQLSettings MYSQL_CONFIG;

// MYSQL_CONFIG with each key overridden by the remote setting "mysql.<key>" when set.
MySQLSettings default_mysql_settings();

class MySQLClient final : public Mirror {
 public:
  static constexpr std::size_t MAX_IDLE_CONNECTIONS = 5;

  // An empty map means default_mysql_settings().
  explicit MySQLClient(MySQLSettings settings = {});
  ~MySQLClient() override;
  MySQLClient(const MySQLClient&) = delete;
  MySQLClient& operator=(const MySQLClient&) = delete;

  // Connects and creates the schema once; later calls return the cached result until
  // update_config.
  bool initialize();
  bool is_available() override;

  // Statements take '?' placeholders bound to params in order. Date and date-time values
  // of result rows come back as ISO text, NULL as an empty Value.
  std::vector<Record> execute_query(const std::string& statement,
                                    const std::vector<Value>& params = {});
  bool execute_update(const std::string& statement, const std::vector<Value>& params = {});
  std::optional<std::int64_t> execute_insert(const std::string& statement,
                                             const std::vector<Value>& params = {});

  // Keys that are not columns of the mirror's user table are dropped.
  bool upsert_user(const std::string& user_id, const Record& fields) override;
  Record get_user(const std::string& user_id);
  bool insert_complaint(const std::string& user_id, const std::string& complaint_key,
                        const std::string& date, const std::string& timestamp,
                        const std::string& text, double grudge, int level,
                        const std::string& keywords) override;
  bool upsert_daily_mood(const std::string& user_id, const std::string& date,
                         const std::string& summary, double avg_grudge, double max_grudge,
                         int complaint_count) override;
  bool delete_complaints(const std::string& user_id, const std::string& date) override;
  std::vector<Record> get_complaints(const std::string& user_id, const std::string& date);
  std::vector<Record> get_daily_mood_history(const std::string& user_id, int days = 30);

  bool last_call_unreached() override;
  void end_thread() override;

  // Merges the given keys into the settings, closes the idle connections and re-arms
  // initialize.
  void update_config(const MySQLSettings& settings);

 private:
  class Connection;

  std::unique_ptr<Connection> _get_connection();
  void _return_connection(std::unique_ptr<Connection> connection);
  template <typename Result, typename Run>
  Result _with_connection(Result neutral, Run run);

  std::mutex _pool_lock;  // guards _settings, _pool and _generation
  MySQLSettings _settings;
  std::vector<std::unique_ptr<Connection>> _pool;
  std::uint64_t _generation = 0;  // bumped by update_config: older connections are closed
  std::atomic<bool> _initialized{false};
  std::atomic<bool> _available{false};
};

// The process-wide client, created on first call with the built-in settings.
std::shared_ptr<MySQLClient> get_mysql_client();
// Replaces the process-wide client with one built from exactly these settings (empty: the
// built-in settings). Holders of the old client keep a working object.
std::shared_ptr<MySQLClient> init_mysql(const MySQLSettings& settings);

// Releases what the client library keeps for the calling thread; call it before a thread
// other than the main thread that used a MySQLClient ends.
void mysql_thread_done();

// Whether the deployment names a mirror at all: some remote setting "mysql.<key>" is set,
// and the client library is built in. Without one no change is kept for a mirror.
bool mysql_configured();

}  // namespace vexling
