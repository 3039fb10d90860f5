#include "core/sync_engine.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string_view>
#include <thread>

#include "build_config.h"
#include "core/data_folder.h"
#include "core/remote_settings.h"
#include "util/paths.h"

namespace vexling {

namespace {

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Moves a long record into a private file, as CBOR, which keeps every string's bytes as they
// are (also bytes that are not UTF-8); one that cannot be written there stays in memory.
void spill_if_long(SyncOperation& operation) {
  try {
    const std::vector<std::uint8_t> payload = CloudRecord::to_cbor(operation.data);
    if (payload.size() <= SYNC_SPILL_ABOVE_BYTES) return;
    operation.spill = SpillFile::write(
        data_dir() / SYNC_SPILL_FOLDER,
        std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    if (operation.spill) operation.data = CloudRecord();
  } catch (const std::exception&) {
  }
}

}  // namespace

CloudRecord SyncOperation::record() const {
  return spill ? CloudRecord::from_cbor(spill->read()) : data;
}

CloudRecord SyncOperation::to_dict() const {
  return {{"op_type", op_type}, {"table", table}, {"data", record()}, {"timestamp", timestamp}};
}

NetworkProbe default_network_probe() {
  // Development builds never probe anything but this machine; the packaged build asks a
  // public DNS resolver whether the internet answers. Either can be configured.
  const RemoteSettings settings = RemoteSettings::load();
  NetworkProbe probe{VEXLING_PACKAGED ? "223.5.5.5" : "127.0.0.1", 53, 2.0};
  if (auto host = settings.get("network.probe_host")) probe.host = *host;
  // The settings give a number setting only as digits within its range.
  if (auto port = settings.get("network.probe_port")) probe.port = std::stoi(*port);
  return probe;
}

bool check_network(const NetworkProbe& probe) {
  return tcp_connects(probe.host, probe.port, static_cast<long>(probe.timeout_s * 1000));
}

std::string cloud_class_of(const std::string& table) {
  if (table == "complaint_log") return "ComplaintLog";
  if (table == "daily_mood") return "DailyMood";
  return table;
}

SyncEngine::SyncEngine(std::shared_ptr<CloudClient> client, SyncOptions options)
    : _options(std::move(options)), _client(std::move(client)) {}

std::shared_ptr<SyncEngine> SyncEngine::create(std::shared_ptr<CloudClient> client,
                                               SyncOptions options) {
  return std::shared_ptr<SyncEngine>(new SyncEngine(std::move(client), std::move(options)));
}

void SyncEngine::set_cloud_client(std::shared_ptr<CloudClient> client) {
  std::lock_guard lock(_mutex);
  _client = std::move(client);
}

void SyncEngine::set_sync_callback(SyncCallback callback) {
  std::lock_guard lock(_mutex);
  _callback = std::move(callback);
}

std::shared_ptr<CloudClient> SyncEngine::client() const {
  std::lock_guard lock(_mutex);
  return _client;
}

void SyncEngine::enable() {
  _enabled = true;
  if (_monitor_running.exchange(true)) return;  // the running loop simply continues
  // Detached: a background monitor never keeps the program from exiting.
  std::thread([self = shared_from_this()] { self->monitor_loop(); }).detach();
}

void SyncEngine::disable() { _enabled = false; }

void SyncEngine::monitor_loop() {
  for (;;) {
    while (_enabled) {
      const bool was_online = _online;
      _online = check_network(_options.probe);
      if (_online && !was_online) try_sync();
      std::this_thread::sleep_for(_options.monitor_interval);
    }
    _monitor_running = false;
    // An enable() that came just as the loop ended saw it still running: carry on for it.
    if (!_enabled || _monitor_running.exchange(true)) return;
  }
}

void SyncEngine::queue_operation(const std::string& op_type, const std::string& table,
                                 CloudRecord data) {
  auto operation = std::make_shared<SyncOperation>();
  operation->op_type = op_type;
  operation->table = table;
  operation->data = std::move(data);
  operation->timestamp = now_seconds();
  spill_if_long(*operation);
  std::lock_guard lock(_mutex);
  _queue.push_back(std::move(operation));
  if (_queue.size() <= SYNC_QUEUE_CAP) {
    _dropping = false;
    return;
  }
  _queue.erase(_queue.begin(), _queue.end() - SYNC_QUEUE_CAP);
  if (!_dropping) {
    std::cerr << "cloud queue full: dropping its oldest changes beyond " << SYNC_QUEUE_CAP << '\n';
  }
  _dropping = true;
}

void SyncEngine::push_complaint(CloudRecord record) {
  queue_operation("insert", "complaint_log", std::move(record));
  try_sync();
}

void SyncEngine::push_daily_mood(CloudRecord record) {
  queue_operation("upsert", "daily_mood", std::move(record));
  try_sync();
}

void SyncEngine::push_user_stats(CloudRecord record) {
  queue_operation("update", "_User", std::move(record));
  try_sync();
}

void SyncEngine::force_sync_now() {
  _online = check_network(_options.probe);
  try_sync();
}

std::size_t SyncEngine::get_pending_count() const {
  std::lock_guard lock(_mutex);
  return _queue.size();
}

std::optional<double> SyncEngine::get_last_sync_time() const {
  std::lock_guard lock(_mutex);
  return _last_sync_time;
}

void SyncEngine::try_sync() {
  if (!_online || !client()) return;
  if (_syncing.exchange(true)) return;  // at most one run at a time
  std::thread([self = shared_from_this()] { self->run_worker(); }).detach();
}

void SyncEngine::apply(const SyncOperation& operation, CloudClient& cloud) {
  const std::string cls = cloud_class_of(operation.table);
  if (operation.op_type == "insert") {
    cloud.create_record(cls, operation.record());
  } else if (operation.op_type == "upsert") {
    cloud.upsert_record(cls, operation.record());
  } else if (operation.op_type == "update") {
    cloud.update_record(cls, operation.record());  // no matching object counts as done
  }
}

void SyncEngine::run_worker() {
  const auto cloud = client();
  const auto user = cloud ? cloud->get_current_user() : std::nullopt;
  if (!cloud || !cloud->is_logged_in() || !user || user->empty()) {
    _syncing = false;
    return;
  }
  std::vector<std::shared_ptr<SyncOperation>> snapshot;
  {
    std::lock_guard lock(_mutex);
    snapshot = _queue;
  }
  for (auto& operation : snapshot) {
    bool done = true;
    try {
      apply(*operation, *cloud);
    } catch (const std::exception&) {
      done = false;
    }
    std::lock_guard lock(_mutex);
    if (done) {
      _last_sync_time = now_seconds();
    } else if (++operation->retry_count < operation->max_retries) {
      continue;  // stays queued for a later run
    }
    _queue.erase(std::remove(_queue.begin(), _queue.end(), operation), _queue.end());
    operation.reset();  // a spilled record's file goes now, not at the end of the run
  }
  std::optional<std::vector<CloudRecord>> moods;
  try {
    moods = cloud->fetch_records("DailyMood", *user);
  } catch (const std::exception&) {
  }
  SyncCallback callback;
  {
    std::lock_guard lock(_mutex);
    callback = _callback;
  }
  if (callback && moods && !moods->empty()) callback(moods);
  _syncing = false;
  if (callback) callback(std::nullopt);
}

std::shared_ptr<SyncEngine> get_sync_engine() {
  static const std::shared_ptr<SyncEngine> engine = [] {
    try {
      SpillFile::remove_leftovers(data_dir() / SYNC_SPILL_FOLDER);
    } catch (const std::exception&) {
      // No data folder: nothing was left in it either.
    }
    return SyncEngine::create();
  }();
  return engine;
}

}  // namespace vexling
