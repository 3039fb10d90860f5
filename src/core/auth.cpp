/*
 * Signs users in over HTTP, holds the session in memory and mirrors it to a session file with its
 * token protected. Shared carries the settings, the session and both mutexes; detached request
 * threads co-own it, so they can finish after the manager is gone. A sign-in passes through call,
 * session_of and sign_in, while a session from an earlier run comes back through load and adopt
 * when the current user is asked for. Service failures travel as exceptions inside and leave as a
 * failed AuthResult, false or an empty map; logout ignores them.
 */
#include "core/auth.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/atomic_file.h"
#include "core/data_folder.h"
#include "util/paths.h"
#include "util/utf8.h"

namespace vexling {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* NOT_INITIALIZED = "LeanCloud未初始化";
constexpr const char* SESSION_FILE = ".session";

struct Session {
  std::string user_id;
  std::string token;
};

std::string text_of(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The service's own error text when it sends one.
std::string service_error(const HttpResponse& response) {
  // With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
  // object: an HTML page with status 502 ends as "HTTP 502".
  const json body = json::parse(response.body, nullptr, false);
  if (body.is_object()) {
    if (std::string text = text_of(body, "error"); !text.empty()) return text;
  }
  return "HTTP " + std::to_string(response.status);
}

Session session_of(const json& user) {
  Session session{text_of(user, "objectId"), text_of(user, "sessionToken")};
  // A 2xx answer without both fields counts as a failed sign-in, since an empty user id stands for
  // signed out in Shared.
  if (session.user_id.empty() || session.token.empty()) {
    throw std::runtime_error("the service sent no session");
  }
  return session;
}

AuthResult failure(std::string error) { return {false, std::nullopt, std::nullopt, error}; }

AuthResult success(const Session& session) {
  return {true, session.user_id, session.token, std::nullopt};
}

long long epoch_seconds(const LocalDateTime& t) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: 5 March 2024 becomes 124, 2, 5.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

// A callback that throws on a detached thread would end the process.
template <class Callback, class Value>
void call_back(const Callback& callback, const Value& value) {
  if (!callback) return;
  try {
    callback(value);
  } catch (const std::exception& e) {
    std::cerr << "vexling: sign-in callback failed: " << e.what() << '\n';
  }
}

// ---- the session file: "<user id>\n<protected token>" ----------------------------------

struct StoredSession {
  std::string user_id;
  std::string second_line;
};

// No data folder means no path; the callers then skip the file and go on with the session in
// memory.
std::optional<fs::path> session_path() {
  try {
    return data_dir() / SESSION_FILE;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<StoredSession> read_session_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) return std::nullopt;
  const std::string content = utf8::trim(text.str());
  const auto first_break = content.find('\n');
  if (first_break == std::string::npos) return std::nullopt;
  // For "u1\ntok\nmore" the breaks are at 2 and 6, so the second line has 6 - 2 - 1 = 3
  // characters. Without a second break npos makes the length huge and substr stops at the end of
  // the text.
  const auto second_break = content.find('\n', first_break + 1);
  return StoredSession{content.substr(0, first_break),
                       content.substr(first_break + 1, second_break - first_break - 1)};
}

}  // namespace

// ---- state shared with the background threads --------------------------------------------

struct AuthManager::Shared {
  // Settings, timeouts and protector are set in the constructor before a thread can start and stay
  // unchanged, so they are read without a lock.
  CloudSettings settings;
  HttpTimeouts timeouts;
  std::shared_ptr<TokenProtector> protector;
  mutable std::mutex session_mutex;
  Session session;
  std::mutex file_mutex;  // one reader or writer of the session file at a time

  Session held() const {
    std::lock_guard lock(session_mutex);
    return session;
  }

  void hold(Session s) {
    std::lock_guard lock(session_mutex);
    session = std::move(s);
  }

  // Takes a session read from the file unless another thread signed in meanwhile.
  Session adopt(Session loaded) {
    // get_current_user found nothing held, but its file read took time; testing and storing under
    // one lock settles the race. If u1 was loaded while u2 signed in, u2 stays and is returned.
    std::lock_guard lock(session_mutex);
    if (session.user_id.empty()) session = std::move(loaded);
    return session;
  }

  // A null body is sent as no text at all, while an empty object is sent as "{}". Returns an
  // object or throws, so callers may look up keys directly.
  json call(const std::string& method, const std::string& path, const json& body,
            const std::string& token) const {
    const HttpResponse response =
        cloud_request(settings, token, method, path, body.is_null() ? "" : body.dump(), timeouts);
    if (response.status < 200 || response.status >= 300) {
      throw std::runtime_error(service_error(response));
    }
    json parsed = json::parse(response.body, nullptr, false);
    if (!parsed.is_object()) throw std::runtime_error("malformed answer from the service");
    return parsed;
  }

  // Holds the new session and writes it; the token reaches the disk only protected.
  void sign_in(const Session& s) {
    // Memory comes first, so the user is signed in even when the file cannot be written. hold
    // releases session_mutex before file_mutex is taken; the two are not nested anywhere.
    hold(s);
    std::lock_guard lock(file_mutex);
    const auto path = session_path();
    if (!path) return;
    // Read before the write replaces it, because forget needs the old second line.
    const auto previous = read_session_file(*path);
    const auto protected_token = protector ? protector->protect(s.token) : std::nullopt;
    std::error_code ec;
    if (!protected_token) {
      std::cerr << "vexling: no secret store can be reached; the session is kept in memory "
                   "only\n";
      fs::remove(*path, ec);  // an older session must not come back on the next start
    } else if (const std::error_code error = write_file_atomically(
                   *path, s.user_id + "\n" + *protected_token, FileMode::owner_only)) {
      std::cerr << "vexling: session file " << path_to_utf8(*path)
                << " not written; the session is kept in memory only: " << error.message() << '\n';
      // The old file is still in place, so the newly protected token is dropped, and the return
      // leaves the previous one, which that file refers to, unforgotten.
      protector->forget(*protected_token);
      return;
    }
    if (previous && protector) protector->forget(previous->second_line);
  }

  std::optional<Session> load() {
    std::lock_guard lock(file_mutex);
    const auto path = session_path();
    if (!path) return std::nullopt;
    const auto stored = read_session_file(*path);
    if (!stored) return std::nullopt;
    // An unprotected token from an older file is accepted as it stands.
    auto token = protector ? protector->unprotect(stored->second_line) : std::nullopt;
    Session s{stored->user_id, token.value_or(stored->second_line)};
    if (s.user_id.empty() || s.token.empty()) return std::nullopt;
    return s;
  }

  void remove_file() {
    std::lock_guard lock(file_mutex);
    const auto path = session_path();
    if (!path) return;
    const auto stored = read_session_file(*path);
    std::error_code ec;
    fs::remove(*path, ec);
    if (stored && protector) protector->forget(stored->second_line);
  }
};

AuthManager::AuthManager(std::string app_id, std::string app_key, std::string server,
                         AuthOptions options)
    : _shared(std::make_shared<Shared>()),
      _clock(std::move(options.clock)),
      _random(std::move(options.random)) {
  while (!server.empty() && server.back() == '/') server.pop_back();
  // Paths begin with a slash, so the trailing ones were cut from server: "host//" and "/1.1/users"
  // join as "host/1.1/users".
  _shared->settings = {std::move(app_id), std::move(app_key), std::move(server)};
  _shared->timeouts = options.timeouts;
  _shared->protector = std::move(options.protector);
}

void AuthManager::initialize() {
  // Concurrent first callers wait here until the flag is written, so has_handle can read it
  // without a lock. One placeholder among the three settings is enough to leave it false.
  std::call_once(_init_once, [this] {
    const CloudSettings& s = _shared->settings;
    _has_handle = !s.app_id.empty() && !s.app_key.empty() && s.app_id != LEANCloud_APP_ID &&
                  s.app_key != LEANCloud_APP_KEY && s.server != LEANCloud_SERVER &&
                  is_allowed_url(s.server);
  });
}

bool AuthManager::has_handle() {
  initialize();
  return _has_handle;
}

std::optional<std::string> AuthManager::get_current_user() {
  Session held = _shared->held();
  // The file is read only while memory is empty, so a signed-out manager looks at it again on each
  // call.
  if (held.user_id.empty()) {
    if (auto loaded = _shared->load()) held = _shared->adopt(std::move(*loaded));
  }
  if (held.user_id.empty()) return std::nullopt;
  return held.user_id;
}

bool AuthManager::is_logged_in() { return get_current_user().has_value(); }

// Looks at memory alone: after a restart it gives nothing until get_current_user or is_logged_in
// has loaded the file, or a new sign-in has finished.
std::optional<std::string> AuthManager::get_session_token() const {
  std::string token = _shared->held().token;
  if (token.empty()) return std::nullopt;
  return token;
}

bool AuthManager::send_sms_code(const std::string& phone, SmsCallback callback) {
  // Without a handle the callback runs on the caller's thread before this returns. True below
  // means just that the request was started.
  if (!has_handle()) {
    call_back(callback, false);
    return false;
  }
  std::thread([shared = _shared, phone, callback = std::move(callback)] {
    bool sent = true;
    try {
      shared->call("POST", "/1.1/requestSmsCode", {{"mobilePhoneNumber", phone}}, {});
    } catch (const std::exception&) {
      sent = false;
    }
    call_back(callback, sent);
  }).detach();
  return true;
}

AuthResult AuthManager::login_with_phone(const std::string& phone, const std::string& sms_code,
                                         LoginCallback callback) {
  if (!has_handle()) return failure(NOT_INITIALIZED);
  AuthResult result;
  try {
    const Session session =
        session_of(_shared->call("POST", "/1.1/usersByMobilePhone",
                                 {{"mobilePhoneNumber", phone}, {"smsCode", sms_code}}, {}));
    _shared->sign_in(session);
    result = success(session);
  } catch (const std::exception& e) {
    result = failure(e.what());
  }
  // Outside the try and without call_back: an exception from the callback reaches the caller, and
  // the session stays signed in.
  if (callback) callback(result);
  return result;
}

AuthResult AuthManager::login_anonymous(LoginCallback callback) {
  if (!has_handle()) return failure(NOT_INITIALIZED);
  // Drawn here, on the caller's thread, so the clock and the random source are never shared.
  const json user = {{"authData", {{"anonymous", {{"id", make_uuid4(*_random)}}}}},
                     {"mobilePhoneNumber", "anon_" + std::to_string(epoch_seconds(_clock->now()))}};
  std::thread([shared = _shared, user, callback = std::move(callback)] {
    AuthResult result;
    try {
      const Session session = session_of(shared->call("POST", "/1.1/users", user, {}));
      shared->sign_in(session);
      result = success(session);
    } catch (const std::exception& e) {
      result = failure(e.what());
    }
    call_back(callback, result);
  }).detach();
  // Success here means the sign-up was started; it carries no user id or token yet.
  return {true, std::nullopt, std::nullopt, std::nullopt};
}

void AuthManager::logout() {
  const Session ended = _shared->held();
  // Cleared locally before the request, so the sign-out holds when the service cannot be reached;
  // the copy above keeps the token that the request needs.
  _shared->hold({});
  _shared->remove_file();
  if (ended.user_id.empty() || ended.token.empty() || !has_handle()) return;
  try {
    // A fresh token makes the old one useless to anyone who kept it.
    _shared->call("PUT", "/1.1/users/" + url_encode(ended.user_id) + "/refreshSessionToken",
                  json::object(), ended.token);
  } catch (const std::exception&) {
  }
}

std::map<std::string, std::string> AuthManager::get_user_info(
    const std::optional<std::string>& user_id) {
  if (!has_handle()) return {};
  const Session held = _shared->held();
  const std::string uid = user_id && !user_id->empty() ? *user_id : held.user_id;
  if (uid.empty()) return {};
  try {
    const json where = {{"objectId", uid}};
    const json body = _shared->call(
        "GET", "/1.1/classes/_User?where=" + url_encode(where.dump()) + "&limit=1", {}, held.token);
    const auto it = body.find("results");
    // A query without a match can give an empty array, and element 0 of that would be undefined,
    // so the shape is checked first.
    if (it == body.end() || !it->is_array() || it->empty() || !(*it)[0].is_object()) return {};
    const json& user = (*it)[0];
    // Fields the service left out become empty strings, so a map that is not empty has all three
    // keys.
    return {{"user_id", text_of(user, "objectId")},
            {"phone", text_of(user, "mobilePhoneNumber")},
            {"created_at", text_of(user, "createdAt")}};
  } catch (const std::exception&) {
    return {};
  }
}

namespace {

struct SharedAuth {
  std::mutex mutex;
  std::shared_ptr<AuthManager> manager;
};

SharedAuth& shared_auth() {
  static SharedAuth slot;
  return slot;
}

}  // namespace

std::shared_ptr<AuthManager> get_auth() {
  SharedAuth& slot = shared_auth();
  std::lock_guard lock(slot.mutex);
  if (!slot.manager) {
    // Settings that are not configured leave the manager without a service, as placeholders do.
    const CloudSettings configured = configured_cloud_settings();
    // Default options bring no protector, so sign-ins through this manager last no longer than the
    // process; init_auth accepts one.
    slot.manager =
        std::make_shared<AuthManager>(configured.app_id, configured.app_key, configured.server);
  }
  return slot.manager;
}

std::shared_ptr<AuthManager> init_auth(std::string app_id, std::string app_key, std::string server,
                                       AuthOptions options) {
  SharedAuth& slot = shared_auth();
  std::lock_guard lock(slot.mutex);
  // Earlier callers keep the old manager alive through their pointer, with its own session;
  // nothing is copied to the new one.
  slot.manager = std::make_shared<AuthManager>(std::move(app_id), std::move(app_key),
                                               std::move(server), std::move(options));
  return slot.manager;
}

}  // namespace vexling
