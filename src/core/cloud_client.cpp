/*
 * Reads and writes the service's records over HTTP for one signed-in user at a time. Public
 * methods first ask has_handle, then reach the service through call, which adds the keys and token
 * and turns a bad status or malformed JSON into an exception. Writes drop reserved fields first;
 * reads are gathered page by page in query. Creating, upserting and updating rethrow errors with a
 * prefix, whereas fetching and deleting answer them with an empty result or false. The session and
 * the process-wide client each have their own mutex.
 */
#include "core/cloud_client.h"

#include <chrono>
#include <stdexcept>

#include "core/remote_settings.h"

namespace vexling {

namespace {

using nlohmann::json;

constexpr const char* NOT_INITIALIZED = "LeanCloud未初始化";
constexpr std::size_t PAGE_LIMIT = 1000;  // the service's largest page

bool is_reserved(const std::string& key) {
  return key == "objectId" || key == "createdAt" || key == "updatedAt";
}

// Drops the fields the service sets itself, so a fetched record can be sent back:
// {"objectId":"a","score":3} becomes {"score":3}. Anything but an object becomes {}.
CloudRecord writable_fields(const CloudRecord& record) {
  CloudRecord out = CloudRecord::object();
  if (!record.is_object()) return out;
  for (const auto& [key, value] : record.items()) {
    if (!is_reserved(key)) out[key] = value;
  }
  return out;
}

// Class names and object ids become path segments: only plain identifiers may.
void check_identifier(const std::string& text, const char* what) {
  // A slash or question mark in a name would change which endpoint the path reaches, so "a/b" is
  // refused, as is an empty text.
  const bool ok = !text.empty() && text.find_first_not_of(
                                       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789_-") == std::string::npos;
  if (!ok) throw std::runtime_error(std::string("invalid ") + what);
}

// Users are written through their own endpoint; every class is queried as a class.
std::string object_path(const std::string& class_name) {
  check_identifier(class_name, "class name");
  return class_name == "_User" ? "/1.1/users" : "/1.1/classes/" + class_name;
}

// A value of another type reads as empty too, so upsert_record treats a numeric date as no date.
std::string text_of(const json& record, const char* key) {
  if (!record.is_object()) return {};
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string error_text(const HttpResponse& response) {
  const json body = json::parse(response.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_string()) {
    std::string text = body["error"].get<std::string>();
    if (body.contains("code")) text = "code " + body["code"].dump() + ": " + text;
    return text;
  }
  return "HTTP " + std::to_string(response.status);
}

double local_epoch_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string or_builtin(const std::string& value, const char* builtin) {
  return value.empty() ? builtin : value;
}

}  // namespace

// Joins server and path as they are and leaves the status unjudged; the callers decide what counts
// as failure. Without a token the session header is left out.
HttpResponse cloud_request(const CloudSettings& settings, const std::string& token,
                           const std::string& method, const std::string& path,
                           const std::string& body, const HttpTimeouts& timeouts) {
  std::vector<std::string> headers = {"X-LC-Id: " + settings.app_id,
                                      "X-LC-Key: " + settings.app_key,
                                      "Content-Type: application/json"};
  if (!token.empty()) headers.push_back("X-LC-Session: " + token);
  return http_request(method, settings.server + path, headers, body, timeouts);
}

// Empty settings take the built-in values, so initialize can tell an unconfigured client by
// comparing with those alone.
CloudClient::CloudClient(CloudSettings settings, HttpTimeouts timeouts)
    : _settings{or_builtin(settings.app_id, LEANCloud_APP_ID),
                or_builtin(settings.app_key, LEANCloud_APP_KEY),
                or_builtin(settings.server, LEANCloud_SERVER)},
      _timeouts(timeouts) {
  while (!_settings.server.empty() && _settings.server.back() == '/') _settings.server.pop_back();
}

void CloudClient::initialize() {
  std::call_once(_init_once, [this] {
    _has_handle = _settings.app_id != LEANCloud_APP_ID && _settings.app_key != LEANCloud_APP_KEY &&
                  _settings.server != LEANCloud_SERVER && is_allowed_url(_settings.server);
  });
}

bool CloudClient::has_handle() {
  initialize();
  return _has_handle;
}

CloudClient::Session CloudClient::session() const {
  std::lock_guard lock(_session_mutex);
  return _session;
}

bool CloudClient::is_logged_in() const { return !session().user_id.empty(); }

std::optional<std::string> CloudClient::get_current_user() const {
  std::string id = session().user_id;
  if (id.empty()) return std::nullopt;
  return id;
}

void CloudClient::set_session(const std::string& user_id, const std::string& token) {
  {
    // The inner block ends the lock before the request: call reads the session through the same
    // non-recursive mutex and would deadlock otherwise.
    std::lock_guard lock(_session_mutex);
    _session = {user_id, token};
  }
  if (!has_handle() || token.empty()) return;
  try {
    call("GET", "/1.1/users/me");  // checks the token; a failure keeps the stored session
  } catch (const std::exception&) {
  }
}

json CloudClient::call(const std::string& method, const std::string& path,
                       const std::string& body) {
  const HttpResponse response =
      cloud_request(_settings, session().token, method, path, body, _timeouts);
  if (response.status < 200 || response.status >= 300) {
    throw std::runtime_error(error_text(response));
  }
  // An empty body of a successful answer counts as {}. Arrays and plain values pass too, so
  // callers check the shape they need.
  json parsed = json::parse(response.body.empty() ? "{}" : response.body, nullptr, false);
  if (parsed.is_discarded()) throw std::runtime_error("malformed JSON from the service");
  return parsed;
}

std::vector<CloudRecord> CloudClient::query(const std::string& class_name, const json& where,
                                            bool newest_first, std::size_t limit) {
  check_identifier(class_name, "class name");
  std::vector<CloudRecord> out;
  for (std::size_t skip = 0;; skip += PAGE_LIMIT) {
    // The loop ends once out holds limit records, so the subtraction cannot wrap. A limit of 2500
    // asks for 1000, 1000 and 500 records at skip 0, 1000 and 2000.
    const std::size_t page = std::min(limit - out.size(), PAGE_LIMIT);
    std::string path = "/1.1/classes/" + class_name + "?where=" + url_encode(where.dump()) +
                       "&limit=" + std::to_string(page) + "&skip=" + std::to_string(skip);
    if (newest_first) path += "&order=-createdAt";
    const json body = call("GET", path);
    if (!body.contains("results") || !body["results"].is_array()) {
      throw std::runtime_error("malformed query result from the service");
    }
    for (const auto& item : body["results"]) {
      CloudRecord record = CloudRecord::object();
      std::string object_id;
      if (item.is_object()) {
        for (const auto& [key, value] : item.items()) {
          if (key == "objectId" && value.is_string()) {
            object_id = value.get<std::string>();
          } else {
            record[key] = value;
          }
        }
      }
      // Each record gets a string objectId, empty if none was sent, so callers can read it without
      // a check. save_existing then refuses the empty one.
      record["objectId"] = object_id;
      out.push_back(std::move(record));
    }
    // A short page is the last one: 2300 matches end after 1000, 1000 and 300. Exactly 2000
    // matches take a third, empty page when limit allows it.
    if (body["results"].size() < page || out.size() >= limit) return out;
  }
}

std::string CloudClient::create_unwrapped(const std::string& class_name,
                                          const CloudRecord& record) {
  const json body = call("POST", object_path(class_name), writable_fields(record).dump());
  return text_of(body, "objectId");
}

std::string CloudClient::create_record(const std::string& class_name, const CloudRecord& record) {
  // Stands outside the try, so this message reaches the caller without the prefix added below.
  if (!has_handle()) throw std::runtime_error(NOT_INITIALIZED);
  try {
    return create_unwrapped(class_name, record);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("创建记录失败: ") + e.what());
  }
}

std::string CloudClient::save_existing(const std::string& class_name, const std::string& object_id,
                                       const CloudRecord& record) {
  check_identifier(object_id, "object id");
  call("PUT", object_path(class_name) + "/" + object_id, writable_fields(record).dump());
  return object_id;
}

std::string CloudClient::upsert_record(const std::string& class_name, const CloudRecord& record) {
  if (!has_handle()) throw std::runtime_error(NOT_INITIALIZED);
  try {
    std::string user_id = text_of(record, "user_id");
    if (user_id.empty()) user_id = session().user_id;
    // Looks for a row of this user, and of this day when the record has a date, so a second save
    // for the same user and day updates the first row. The record's own user_id wins over the
    // session's.
    json where = {{"user_id", user_id}};
    if (const std::string date = text_of(record, "date"); !date.empty()) where["date"] = date;
    const auto found = query(class_name, where, false, 1);
    if (!found.empty()) {
      return save_existing(class_name, found.front()["objectId"].get<std::string>(), record);
    }
    return create_record(class_name, record);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Upsert失败: ") + e.what());
  }
}

bool CloudClient::update_record(const std::string& class_name, const CloudRecord& record) {
  if (!has_handle()) throw std::runtime_error(NOT_INITIALIZED);
  try {
    std::string id = text_of(record, "user_id");
    if (id.empty()) id = session().user_id;
    // Matches objectId, where upsert_record matches the user_id field. No match gives false;
    // errors throw.
    const auto found = query(class_name, json{{"objectId", id}}, false, 1);
    if (found.empty()) return false;
    save_existing(class_name, found.front()["objectId"].get<std::string>(), record);
    return true;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("更新记录失败: ") + e.what());
  }
}

std::vector<CloudRecord> CloudClient::fetch_records(const std::string& class_name,
                                                    const std::optional<std::string>& user_id,
                                                    const std::optional<std::string>& date) {
  // No handle, no user and a failed request all give an empty list, so empty does not prove that
  // there are no records.
  if (!has_handle()) return {};
  const std::string uid = user_id && !user_id->empty() ? *user_id : session().user_id;
  if (uid.empty()) return {};
  json where = {{"user_id", uid}};
  if (date && !date->empty()) where["date"] = *date;
  try {
    // The cast gives the largest size_t, which means no limit: query stops at the first short
    // page. If a later page fails, the ones already read are dropped.
    return query(class_name, where, true, static_cast<std::size_t>(-1));
  } catch (const std::exception&) {
    return {};
  }
}

CloudRecord CloudClient::fetch_user_stats(const std::optional<std::string>& user_id) {
  auto records = fetch_records("_User", user_id);
  return records.empty() ? CloudRecord::object() : records.front();
}

bool CloudClient::delete_record(const std::string& class_name, const std::string& object_id) {
  if (!has_handle()) return false;
  try {
    check_identifier(object_id, "object id");
    call("DELETE", object_path(class_name) + "/" + object_id);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Callers must test which type they got: the service's ISO text, or local seconds since the epoch
// when there is no handle, answer or "iso" field.
std::variant<std::string, double> CloudClient::get_server_time() {
  if (!has_handle()) return local_epoch_seconds();
  try {
    const json body = call("GET", "/1.1/date");
    if (std::string iso = text_of(body, "iso"); !iso.empty()) return iso;
  } catch (const std::exception&) {
  }
  return local_epoch_seconds();
}

namespace {

std::mutex& shared_mutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<CloudClient>& shared_slot() {
  static std::shared_ptr<CloudClient> slot;
  return slot;
}

}  // namespace

CloudSettings configured_cloud_settings() {
  // Keys not set become empty strings, which CloudClient swaps for the built-in values and
  // AuthManager reads as no service.
  const RemoteSettings settings = RemoteSettings::load();
  return {settings.get("cloud.app_id").value_or(""), settings.get("cloud.app_key").value_or(""),
          settings.get("cloud.server").value_or("")};
}

std::shared_ptr<CloudClient> get_cloud_client() {
  // Held across the test and the creation, so two first callers share one client.
  std::lock_guard lock(shared_mutex());
  if (!shared_slot()) shared_slot() = std::make_shared<CloudClient>(configured_cloud_settings());
  return shared_slot();
}

std::shared_ptr<CloudClient> init_cloud(CloudSettings settings) {
  std::lock_guard lock(shared_mutex());
  // Callers that kept the old pointer go on using the old client and its session.
  shared_slot() = std::make_shared<CloudClient>(std::move(settings));
  return shared_slot();
}

}  // namespace vexling
