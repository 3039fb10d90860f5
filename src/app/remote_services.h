#pragma once
// The optional remote copies: the MySQL mirror behind the user database, and the cloud queue
// that gets every complaint and counter. Their failures never reach the user.

#include <memory>
#include <string>
#include <vector>

namespace vexling {

class CloudClient;
class Clock;
class EmotionAnalyzer;
class SyncEngine;
class UserDB;

class RemoteServices {
 public:
  // Takes the shared cloud client and sync engine and joins them; nothing is sent yet.
  // The parts outlive this, and the analyzer lives until the process ends.
  RemoteServices(UserDB& user_db, const EmotionAnalyzer& analyzer, const Clock& clock,
                 const std::string& user_id);

  // Hands the mirror to the user database when one is configured.
  void attach_mysql_mirror();
  // The network monitor, the kept session and the forced sync when the network answers.
  void start_cloud_sync();
  // Queues the complaint from a thread of its own; the caller does not wait.
  void push_complaint(const std::string& text, double grudge,
                      const std::vector<std::string>& keywords);
  // Queues the counter key of the user's row as one more.
  void push_user_counter(const char* key);
  void disable();

 private:
  UserDB& _user_db;
  const EmotionAnalyzer& _analyzer;
  const Clock& _clock;
  const std::string& _user_id;
  std::shared_ptr<CloudClient> _cloud_client;
  std::shared_ptr<SyncEngine> _sync_engine;
};

}  // namespace vexling
