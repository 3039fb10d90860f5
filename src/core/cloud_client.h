#pragma once
// Client of the cloud object store's REST interface: creates, upserts, updates, fetches and
// deletes objects of a class on behalf of the signed-in user.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/http_client.h"

namespace vexling {

using CloudRecord = nlohmann::ordered_json;  // a JSON object: field name -> value

// Built-in values: placeholders that name no application. A deployment supplies real ones
// through the remote settings or the environment.
inline constexpr const char* LEANCloud_APP_ID = "your-app-id";
inline constexpr const char* LEANCloud_APP_KEY = "your-app-key";
inline constexpr const char* LEANCloud_SERVER = "https://your-app.example.invalid";

struct CloudSettings {
  std::string app_id;
  std::string app_key;
  std::string server;  // base address, e.g. "https://api.example.com"
};

// One request to the service's REST interface with the application's headers, and the
// session's when a token is given. Throws std::runtime_error when no answer comes.
HttpResponse cloud_request(const CloudSettings& settings, const std::string& token,
                           const std::string& method, const std::string& path,
                           const std::string& body, const HttpTimeouts& timeouts);

class CloudClient {
 public:
  // Empty settings fall back to the built-in values.
  explicit CloudClient(CloudSettings settings = {}, HttpTimeouts timeouts = {});

  // One attempt per client: a handle exists only with real settings and an allowed address.
  void initialize();
  bool is_logged_in() const;
  std::optional<std::string> get_current_user() const;
  void set_session(const std::string& user_id, const std::string& token);

  // The writes throw std::runtime_error ("LeanCloud未初始化" without a handle).
  std::string create_record(const std::string& class_name, const CloudRecord& record);
  std::string upsert_record(const std::string& class_name, const CloudRecord& record);
  bool update_record(const std::string& class_name, const CloudRecord& record);

  // The reads never throw: any failure gives an empty result.
  std::vector<CloudRecord> fetch_records(const std::string& class_name,
                                         const std::optional<std::string>& user_id = {},
                                         const std::optional<std::string>& date = {});
  CloudRecord fetch_user_stats(const std::optional<std::string>& user_id = {});
  bool delete_record(const std::string& class_name, const std::string& object_id);
  // The service's time as ISO text, or the local clock as seconds since the epoch.
  std::variant<std::string, double> get_server_time();

 private:
  struct Session {
    std::string user_id;
    std::string token;
  };

  bool has_handle();
  Session session() const;
  nlohmann::json call(const std::string& method, const std::string& path,
                      const std::string& body = {});
  std::vector<CloudRecord> query(const std::string& class_name, const nlohmann::json& where,
                                 bool newest_first, std::size_t limit);
  std::string save_existing(const std::string& class_name, const std::string& object_id,
                            const CloudRecord& record);
  std::string create_unwrapped(const std::string& class_name, const CloudRecord& record);

  CloudSettings _settings;
  HttpTimeouts _timeouts;
  std::once_flag _init_once;
  bool _has_handle = false;  // written once under _init_once
  mutable std::mutex _session_mutex;
  Session _session;
};

// The deployment's settings "cloud.app_id", "cloud.app_key" and "cloud.server" from the
// remote settings (environment, then the settings file); empty where not configured.
CloudSettings configured_cloud_settings();

// The process-wide client, created on first use with the configured settings (the
// built-in placeholders where there are none).
std::shared_ptr<CloudClient> get_cloud_client();
std::shared_ptr<CloudClient> init_cloud(CloudSettings settings);

}  // namespace vexling
