#pragma once
// The offline queue for the cloud: changes wait in memory and are sent by a worker whenever
// the network answers and a user is signed in. A monitor probes the network periodically.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/cloud_client.h"
#include "core/spill_file.h"

namespace vexling {

// The offline queue keeps at most this many operations; the oldest go first.
inline constexpr std::size_t SYNC_QUEUE_CAP = 10000;
// A record longer than this (encoded) waits in a file of the data folder's "cloud_queue",
// so that unsent long complaints do not stay in memory.
inline constexpr std::size_t SYNC_SPILL_ABOVE_BYTES = 4096;
inline constexpr const char* SYNC_SPILL_FOLDER = "cloud_queue";

struct SyncOperation {
  std::string op_type;     // "insert", "upsert" or "update"
  std::string table;       // "complaint_log", "daily_mood" or "_User"
  CloudRecord data;        // empty while the record waits in spill
  double timestamp = 0.0;  // seconds since the epoch when queued
  int retry_count = 0;
  int max_retries = 3;
  std::unique_ptr<SpillFile> spill;  // removed with the operation, once sent or dropped

  // data, or the record read back from spill (throws when it cannot be read).
  CloudRecord record() const;
  CloudRecord to_dict() const;
};

struct NetworkProbe {
  std::string host;  // a setting: loopback in development builds, a resolver when packaged
  int port = 53;
  double timeout_s = 2.0;
};

// The probe target from the remote settings ("network.probe_host", "network.probe_port"),
// else the build's default.
NetworkProbe default_network_probe();
bool check_network(const NetworkProbe& probe = default_network_probe());

// The cloud class of a queue table.
std::string cloud_class_of(const std::string& table);

struct SyncOptions {
  NetworkProbe probe = default_network_probe();
  std::chrono::milliseconds monitor_interval{10000};
};

class SyncEngine : public std::enable_shared_from_this<SyncEngine> {
 public:
  using SyncCallback = std::function<void(const std::optional<std::vector<CloudRecord>>&)>;

  // Engines live in shared pointers: their background threads hold on to them.
  static std::shared_ptr<SyncEngine> create(std::shared_ptr<CloudClient> client = nullptr,
                                            SyncOptions options = {});

  void set_cloud_client(std::shared_ptr<CloudClient> client);
  void set_sync_callback(SyncCallback callback);
  void enable();
  void disable();

  void queue_operation(const std::string& op_type, const std::string& table, CloudRecord data);
  void push_complaint(CloudRecord record);
  void push_daily_mood(CloudRecord record);
  void push_user_stats(CloudRecord record);
  // Probes the network (blocking, up to the probe's time-out), then tries a sync.
  void force_sync_now();

  std::size_t get_pending_count() const;
  bool is_online() const { return _online; }
  std::optional<double> get_last_sync_time() const;
  // Whether a worker run is under way.
  bool is_syncing() const { return _syncing; }

 private:
  SyncEngine(std::shared_ptr<CloudClient> client, SyncOptions options);

  std::shared_ptr<CloudClient> client() const;
  void try_sync();
  void run_worker();
  void apply(const SyncOperation& operation, CloudClient& client);
  void monitor_loop();

  SyncOptions _options;
  mutable std::mutex _mutex;  // guards everything below that is not atomic; never held
                              // across a cloud call or a probe
  std::shared_ptr<CloudClient> _client;
  std::vector<std::shared_ptr<SyncOperation>> _queue;
  bool _dropping = false;  // the queue is full and its oldest operations are being dropped
  std::optional<double> _last_sync_time;
  SyncCallback _callback;
  std::atomic<bool> _syncing{false};
  std::atomic<bool> _online{false};
  std::atomic<bool> _enabled{true};
  std::atomic<bool> _monitor_running{false};
};

// The process-wide engine, created on first use without a cloud client; the files that an
// earlier run's queue left in the data folder go then, as that queue is gone.
std::shared_ptr<SyncEngine> get_sync_engine();

}  // namespace vexling
