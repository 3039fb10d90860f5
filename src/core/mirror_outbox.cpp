#include "core/mirror_outbox.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "util/paths.h"

namespace vexling {

namespace {

using Json = nlohmann::ordered_json;

// A call the server did not answer is tried again after these pauses, doubling in between.
constexpr std::chrono::milliseconds FIRST_RETRY{1000};
constexpr std::chrono::milliseconds LAST_RETRY{8000};

Json to_json(const Value& value) {
  return std::visit(
      [](const auto& v) -> Json {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
          return nullptr;
        } else {
          return v;
        }
      },
      value);
}

Value from_json(const Json& json) {
  if (json.is_number_integer()) return json.get<std::int64_t>();
  if (json.is_number_float()) return json.get<double>();
  if (json.is_string()) return json.get<std::string>();
  return std::monostate{};
}

MirrorCall make_call(std::string kind, const Json& arguments) {
  // Bytes that are not UTF-8 become U+FFFD: the mirror's utf8mb4 columns would refuse them.
  return {std::move(kind), arguments.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

enum class Outcome {
  sent,         // also: the queue is empty
  refused,      // the mirror refused the call: sending it again would not help
  unreached,    // the server did not answer: the call stays queued
  unavailable,  // the mirror is off for this run: everything stays queued
};

Outcome deliver(Mirror& mirror, const std::string& kind, const std::string& arguments) {
  try {
    if (!mirror.is_available()) return Outcome::unavailable;
    const Json a = Json::parse(arguments);
    const auto text = [&](const char* name) { return a.at(name).get<std::string>(); };
    const auto real = [&](const char* name) { return a.at(name).get<double>(); };
    const auto integer = [&](const char* name) { return a.at(name).get<int>(); };
    bool sent = false;
    if (kind == "upsert_user") {
      Record fields;
      for (const auto& [name, value] : a.at("fields").items()) fields.set(name, from_json(value));
      sent = mirror.upsert_user(text("user_id"), fields);
    } else if (kind == "insert_complaint") {
      sent =
          mirror.insert_complaint(text("user_id"), text("key"), text("date"), text("timestamp"),
                                  text("text"), real("grudge"), integer("level"), text("keywords"));
    } else if (kind == "upsert_daily_mood") {
      sent = mirror.upsert_daily_mood(text("user_id"), text("date"), text("summary"), real("avg"),
                                      real("max"), integer("count"));
    } else if (kind == "delete_complaints") {
      sent = mirror.delete_complaints(text("user_id"), text("date"));
    } else {
      return Outcome::refused;  // a call this version does not know
    }
    if (sent) return Outcome::sent;
    return mirror.last_call_unreached() ? Outcome::unreached : Outcome::refused;
  } catch (...) {
    // A damaged item, or a mirror that throws: the item is dropped, the queue goes on.
    return Outcome::refused;
  }
}

}  // namespace

struct MirrorOutbox::Shared {
  std::filesystem::path database;
  std::shared_ptr<Mirror> mirror;
  std::mutex lock;  // guards the flags below
  std::condition_variable changed;
  std::condition_variable ended;
  bool pending = false;   // committed calls may wait
  bool stopping = false;  // send what is queued, then end
  bool running = false;   // a sender thread exists
};

namespace {

using Shared = MirrorOutbox::Shared;

// Sends the queued calls in order until the queue is empty or the server stops answering.
Outcome send_queued(Shared& shared, std::optional<SQLite::Database>& db) {
  try {
    if (!db) {
      db.emplace(path_to_utf8(shared.database), SQLite::OPEN_READWRITE);
      db->setBusyTimeout(5000);
      // A removal lost in a crash only sends that call once more, which does no harm.
      db->exec("PRAGMA synchronous=NORMAL");
    }
    for (;;) {
      std::int64_t id = 0;
      std::string kind, arguments;
      {
        // Read and let go before the call: the slow part must not hold the file's snapshot.
        SQLite::Statement head(*db,
                               "SELECT id, kind, arguments FROM mirror_outbox "
                               "ORDER BY id LIMIT 1");
        if (!head.executeStep()) return Outcome::sent;
        id = head.getColumn(0).getInt64();
        kind = head.getColumn(1).getString();
        arguments = head.getColumn(2).getString();
      }
      const Outcome outcome = deliver(*shared.mirror, kind, arguments);
      if (outcome == Outcome::unreached || outcome == Outcome::unavailable) return outcome;
      SQLite::Statement remove(*db, "DELETE FROM mirror_outbox WHERE id = ?");
      remove.bind(1, id);
      remove.exec();
    }
  } catch (const std::exception&) {
    // The local file could not be read or written just now: try again later.
    db.reset();
    return Outcome::unreached;
  }
}

void start_sender(const std::shared_ptr<Shared>& shared);

void run_sender(const std::shared_ptr<Shared>& shared) {
  {
    std::optional<SQLite::Database> db;
    std::chrono::milliseconds pause = FIRST_RETRY;
    std::unique_lock lock(shared->lock);
    for (;;) {
      shared->changed.wait(lock, [&] { return shared->pending || shared->stopping; });
      shared->pending = false;
      lock.unlock();
      const Outcome outcome = send_queued(*shared, db);
      lock.lock();
      if (outcome == Outcome::sent) {
        pause = FIRST_RETRY;
        if (shared->stopping && !shared->pending) break;
      } else if (outcome == Outcome::unavailable) {
        // The mirror stays off for this run; what is queued waits for a later start.
        shared->changed.wait(lock, [&] { return shared->stopping; });
        break;
      } else {
        // Quitting does not wait for a server that does not answer.
        if (shared->changed.wait_for(lock, pause, [&] { return shared->stopping; })) break;
        pause = std::min(pause * 2, LAST_RETRY);
        shared->pending = true;
      }
    }
    lock.unlock();
    db.reset();
  }
  shared->mirror->end_thread();
  const std::lock_guard lock(shared->lock);
  shared->running = false;
  shared->ended.notify_all();
  // A wake that came while this thread was ending.
  if (shared->pending && !shared->stopping) start_sender(shared);
}

// With shared->lock held.
void start_sender(const std::shared_ptr<Shared>& shared) {
  try {
    std::thread([shared] { run_sender(shared); }).detach();
    shared->running = true;
  } catch (const std::system_error&) {
    // No thread now: the calls stay queued for the next wake.
  }
}

}  // namespace

MirrorCall MirrorCall::upsert_user(const std::string& user_id, const Record& fields) {
  Json values = Json::object();
  for (const auto& [name, value] : fields) values[name] = to_json(value);
  return make_call("upsert_user", {{"user_id", user_id}, {"fields", values}});
}

MirrorCall MirrorCall::insert_complaint(const std::string& user_id,
                                        const std::string& complaint_key, const std::string& date,
                                        const std::string& timestamp, const std::string& text,
                                        double grudge, int level, const std::string& keywords) {
  return make_call("insert_complaint", {{"user_id", user_id},
                                        {"key", complaint_key},
                                        {"date", date},
                                        {"timestamp", timestamp},
                                        {"text", text},
                                        {"grudge", grudge},
                                        {"level", level},
                                        {"keywords", keywords}});
}

MirrorCall MirrorCall::upsert_daily_mood(const std::string& user_id, const std::string& date,
                                         const std::string& summary, double avg_grudge,
                                         double max_grudge, int complaint_count) {
  return make_call("upsert_daily_mood", {{"user_id", user_id},
                                         {"date", date},
                                         {"summary", summary},
                                         {"avg", avg_grudge},
                                         {"max", max_grudge},
                                         {"count", complaint_count}});
}

MirrorCall MirrorCall::delete_complaints(const std::string& user_id, const std::string& date) {
  return make_call("delete_complaints", {{"user_id", user_id}, {"date", date}});
}

void MirrorOutbox::create_table(SQLite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS mirror_outbox ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " kind TEXT NOT NULL,"
      " arguments TEXT NOT NULL)");
}

MirrorOutbox::MirrorOutbox(std::filesystem::path database, std::shared_ptr<Mirror> mirror)
    : _shared(std::make_shared<Shared>()) {
  _shared->database = std::move(database);
  _shared->mirror = std::move(mirror);
}

MirrorOutbox::~MirrorOutbox() { stop(QUIT_WAIT); }

void MirrorOutbox::add(SQLite::Database& db, const MirrorCall& call) {
  SQLite::Statement insert(db, "INSERT INTO mirror_outbox (kind, arguments) VALUES (?, ?)");
  insert.bind(1, call.kind);
  insert.bind(2, call.arguments);
  insert.exec();
  // Ids grow by one per call and the oldest go first, so the newest MAX_ITEMS ids are the
  // calls to keep.
  SQLite::Statement drop(db, "DELETE FROM mirror_outbox WHERE id <= ?");
  drop.bind(1, db.getLastInsertRowid() - static_cast<std::int64_t>(MAX_ITEMS));
  if (drop.exec() > 0 && !_reported_drop) {
    _reported_drop = true;
    std::cerr << "vexling: more than " << MAX_ITEMS
              << " changes wait for the MySQL mirror; the oldest are dropped\n";
  }
}

void MirrorOutbox::wake() {
  const std::lock_guard lock(_shared->lock);
  _shared->pending = true;
  _shared->stopping = false;
  if (!_shared->running) start_sender(_shared);
  _shared->changed.notify_all();
}

bool MirrorOutbox::stop(std::chrono::milliseconds wait) {
  std::unique_lock lock(_shared->lock);
  _shared->stopping = true;
  _shared->changed.notify_all();
  return _shared->ended.wait_for(lock, wait, [&] { return !_shared->running; });
}

}  // namespace vexling
