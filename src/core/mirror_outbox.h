#pragma once
// The ordered queue of mirror calls, kept in a table of the local SQLite file, and the one
// thread that sends them. A call is queued in the same transaction as the local change it
// copies, so a call the server missed is sent later, in order, also after a restart. Every
// call is idempotent (upserts by key, a complaint by its own key), so one sent twice after a
// lost answer does no harm. Only the sender thread ever calls the mirror.

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "core/mirror.h"
#include "core/record.h"

namespace vexling {

// One mirror call as the outbox keeps it: its name and its arguments as JSON text.
struct MirrorCall {
  std::string kind;
  std::string arguments;

  static MirrorCall upsert_user(const std::string& user_id, const Record& fields);
  static MirrorCall insert_complaint(const std::string& user_id, const std::string& complaint_key,
                                     const std::string& date, const std::string& timestamp,
                                     const std::string& text, double grudge, int level,
                                     const std::string& keywords);
  static MirrorCall upsert_daily_mood(const std::string& user_id, const std::string& date,
                                      const std::string& summary, double avg_grudge,
                                      double max_grudge, int complaint_count);
  static MirrorCall delete_complaints(const std::string& user_id, const std::string& date);
};

class MirrorOutbox {
 public:
  static constexpr std::size_t MAX_ITEMS = 10000;
  // How long quitting waits for the sender before it leaves the rest queued.
  static constexpr std::chrono::milliseconds QUIT_WAIT{1000};
  static constexpr const char* TABLE = "mirror_outbox";

  // Creates the table when it is missing (also in files from before the outbox).
  static void create_table(SQLite::Database& db);

  // database: the SQLite file the sender opens its own connection to.
  MirrorOutbox(std::filesystem::path database, std::shared_ptr<Mirror> mirror);
  // Stops the sender as stop(QUIT_WAIT) does.
  ~MirrorOutbox();
  MirrorOutbox(const MirrorOutbox&) = delete;
  MirrorOutbox& operator=(const MirrorOutbox&) = delete;

  // Queues a call inside the caller's open transaction on db. Beyond MAX_ITEMS the oldest
  // calls are dropped, reported once on stderr.
  void add(SQLite::Database& db, const MirrorCall& call);
  // Tells the sender that committed calls wait, starting it when it does not run.
  void wake();
  // Lets the sender send what is queued for at most `wait`, then leaves the rest queued;
  // true when the sender has ended. A later wake() starts it again.
  bool stop(std::chrono::milliseconds wait);

  struct Shared;

 private:
  std::shared_ptr<Shared> _shared;
  bool _reported_drop = false;
};

}  // namespace vexling
