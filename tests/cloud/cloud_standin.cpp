/*
 * Answers a small object-store REST API out of in-memory maps, so that client code can be tested
 * over real HTTP. Each route first calls authorised, which logs the request, runs the hook, checks
 * the keys and applies the current fault; the handler goes on to parse, touch the maps and reply
 * only if that returns true. Test threads and server threads share the maps, the log and the hook
 * under _mutex. That mutex is not recursive, so create and the public accessors must be called
 * without holding it.
 */
#include "cloud_standin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vexling::testing {

using nlohmann::json;

namespace {

void send_error(httplib::Response& res, int status, int code, const std::string& text) {
  res.status = status;
  res.set_content(json{{"code", code}, {"error", text}}.dump(), "application/json");
}

void send_json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Equality on top-level fields only: a missing key or a different value rejects the object, and an
// empty where accepts every object, which is how a query without conditions lists a whole class.
bool matches(const json& object, const json& where) {
  for (const auto& [key, value] : where.items()) {
    if (!object.contains(key) || object[key] != value) return false;
  }
  return true;
}

}  // namespace

CloudStandIn::CloudStandIn(std::string app_id, std::string app_key)
    : _app_id(std::move(app_id)), _app_key(std::move(app_key)) {
  // The order matters: the routes are registered before the server listens, and binding happens
  // here rather than on the thread, so _port is known when the constructor returns. The wait below
  // lets a caller connect at once.
  routes();
  _port = _server.bind_to_any_port("127.0.0.1");
  _thread = std::thread([this] { _server.listen_after_bind(); });
  while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CloudStandIn::~CloudStandIn() {
  {
    // _stopping is set under the mutex that the never_answers wait uses, so a handler cannot test
    // it, miss the notification and then sleep for good. Held handlers must be released before the
    // join, because the listening thread ends only after its workers have finished.
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _released.notify_all();
  _server.stop();
  _thread.join();
}

void CloudStandIn::set_sms_code(std::string code) {
  std::lock_guard lock(_mutex);
  _sms_code = std::move(code);
}

std::vector<json> CloudStandIn::objects(const std::string& class_name) {
  std::lock_guard lock(_mutex);
  // Returns a copy, so the caller can read it while requests go on. A class not seen before gives
  // an empty list.
  return _classes[class_name];
}

void CloudStandIn::put_object(const std::string& class_name, json object) {
  std::lock_guard lock(_mutex);
  // Stored just as given: no id or time stamps are added, unlike in create. An object that a
  // request should update or delete must bring its own objectId.
  _classes[class_name].push_back(std::move(object));
}

std::vector<std::string> CloudStandIn::requests() {
  std::lock_guard lock(_mutex);
  return _requests;
}

std::size_t CloudStandIn::count_requests(const std::string& prefix) {
  // requests() takes the lock itself and returns a copy, so none is held here. The test is a plain
  // prefix match: "POST /1.1/classes/A" also counts requests to a class named "AB".
  const auto all = requests();
  return static_cast<std::size_t>(std::count_if(
      all.begin(), all.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; }));
}

bool CloudStandIn::has_session(const std::string& token) {
  std::lock_guard lock(_mutex);
  return _sessions.count(token) > 0;
}

void CloudStandIn::set_request_hook(std::function<void()> hook) {
  std::lock_guard lock(_mutex);
  _request_hook = std::move(hook);
}

// True means the handler must still answer; false means the response is already settled and the
// handler must return at once.
bool CloudStandIn::authorised(const httplib::Request& req, httplib::Response& res) {
  std::function<void()> hook;
  {
    std::lock_guard lock(_mutex);
    // Logged before the key check and the fault, so refused and faulted requests count as received
    // too.
    _requests.push_back(req.method + " " + req.path);
    hook = _request_hook;
  }
  // Runs on a copy and outside the lock: a slow hook does not hold up other requests, and a hook
  // may call the public accessors without deadlock.
  if (hook) hook();
  if (req.get_header_value("X-LC-Id") != _app_id || req.get_header_value("X-LC-Key") != _app_key) {
    send_error(res, 401, 401, "Unauthorized.");
    return false;
  }
  // Comes last, so a wrong key gets its 401 even while a fault is switched on.
  return !faulted(res);
}

bool CloudStandIn::faulted(httplib::Response& res) {
  switch (_fault.load()) {
    case Fault::server_error_text:
      res.status = 500;
      res.set_content("<html>internal error</html>", "text/html");
      return true;
    case Fault::malformed_json:
      // The status stays 200, so a client can notice this fault only by parsing the body, which
      // breaks off inside the array.
      res.status = 200;
      res.set_content("{\"results\": [", "application/json");
      return true;
    case Fault::slow:
      // Only delays: returning false lets the handler give its normal answer after 1.5 seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return false;
    case Fault::never_answers: {
      std::unique_lock lock(_mutex);
      // The wait gives up _mutex while it sleeps, so other requests and the test's own calls still
      // get through.
      _released.wait(lock, [this] { return _stopping; });
      return true;
    }
    case Fault::endless_body:
      res.status = 200;
      res.set_chunked_content_provider(
          "application/json", [](std::size_t, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, ' ');
            return sink.write(block.data(), block.size());  // false once the client is gone
          });
      return true;
    case Fault::padded: {
      // White space after JSON is still JSON.
      std::string body = R"({"objectId": "padded"})";
      // The larger of the two sizes is taken, so the JSON is never cut: with an answer size of 0
      // the body keeps its 22 characters, with 1000 it gets 978 spaces.
      body.resize(std::max(body.size(), _answer_size.load()), ' ');
      res.status = 200;
      res.set_content(body, "application/json");
      return true;
    }
    case Fault::none:
      return false;
  }
  return false;
}

std::size_t CloudStandIn::open_connections() const {
  // /proc/net/tcp: "sl local_address rem_address st ...", addresses as HEX_IP:HEX_PORT,
  // state 01 = established.
  std::ifstream table("/proc/net/tcp");
  std::string line;
  // Skips the heading row.
  std::getline(table, line);
  std::size_t count = 0;
  char port[8];
  // Four upper-case hex digits, as in the table: port 8080 becomes ":1F90".
  std::snprintf(port, sizeof port, ":%04X", static_cast<unsigned>(_port));
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // Both ends of a loopback connection have a row of their own; matching only the local address
    // counts each connection once. State 01 leaves out the listening socket and connections that
    // one end has closed.
    count += local.size() > 5 && local.compare(local.size() - 5, 5, port) == 0 && state == "01";
  }
  return count;
}

json CloudStandIn::create(const std::string& class_name, json fields) {
  std::lock_guard lock(_mutex);
  const std::string id = "obj" + std::to_string(_next_id++);
  char stamp[40];
  // _next_id has already moved on: the first object is obj1 with second 02. The seconds wrap after
  // 59, so stamps do not give a reliable order; the position in the list does.
  std::snprintf(stamp, sizeof stamp, "2026-01-01T00:00:%02ld.000Z", _next_id % 60);
  fields["objectId"] = id;
  fields["createdAt"] = stamp;
  fields["updatedAt"] = stamp;
  _classes[class_name].push_back(fields);
  return fields;
}

void CloudStandIn::routes() {
  // Objects of a class.
  _server.Post(
      R"(/1\.1/classes/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!authorised(req, res)) return;
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) return send_error(res, 400, 107, "Malformed json object.");
        const json made = create(req.matches[1], body);
        send_json(res, 201, {{"objectId", made["objectId"]}, {"createdAt", made["createdAt"]}});
      });
  // Merges the body into the stored object: named fields are replaced, others stay, and updatedAt
  // is answered as stored. The routes below capture this lambda by value because it is a local of
  // routes(), while the handlers live as long as the server.
  auto update = [this](const std::string& class_name, const std::string& id,
                       const httplib::Request& req, httplib::Response& res) {
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) return send_error(res, 400, 107, "Malformed json object.");
    std::lock_guard lock(_mutex);
    for (auto& object : _classes[class_name]) {
      if (object["objectId"] == id) {
        for (const auto& [key, value] : body.items()) object[key] = value;
        return send_json(res, 200, {{"updatedAt", object["updatedAt"]}});
      }
    }
    send_error(res, 404, 101, "Object not found.");
  };
  _server.Put(R"(/1\.1/classes/(\w+)/(\w+))",
              [this, update](const httplib::Request& req, httplib::Response& res) {
                if (authorised(req, res)) update(req.matches[1], req.matches[2], req, res);
              });
  _server.Put(R"(/1\.1/users/(\w+))",
              [this, update](const httplib::Request& req, httplib::Response& res) {
                // Users are ordinary objects of the class "_User", so this route and the class
                // routes see the same data.
                if (authorised(req, res)) update("_User", req.matches[1], req, res);
              });
  _server.Delete(R"(/1\.1/classes/(\w+)/(\w+))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   if (!authorised(req, res)) return;
                   std::lock_guard lock(_mutex);
                   auto& list = _classes[req.matches[1]];
                   const auto it = std::find_if(list.begin(), list.end(), [&](const json& o) {
                     return o["objectId"] == req.matches[2];
                   });
                   if (it == list.end()) return send_error(res, 404, 101, "Object not found.");
                   list.erase(it);
                   send_json(res, 200, json::object());
                 });
  _server.Get(R"(/1\.1/classes/(\w+))", [this](const httplib::Request& req,
                                               httplib::Response& res) {
    if (!authorised(req, res)) return;
    const json where = req.has_param("where")
                           ? json::parse(req.get_param_value("where"), nullptr, false)
                           : json::object();
    // Text that does not parse yields a discarded value instead of an exception, and that is not
    // an object either, so one check covers both cases.
    if (!where.is_object()) return send_error(res, 400, 107, "Malformed where.");
    const std::size_t limit =
        req.has_param("limit") ? std::stoul(req.get_param_value("limit")) : 100;
    if (limit > 1000) return send_error(res, 400, 154, "Limit exceeded.");
    const std::size_t skip = req.has_param("skip") ? std::stoul(req.get_param_value("skip")) : 0;
    std::vector<json> found;
    {
      std::lock_guard lock(_mutex);
      for (const auto& object : _classes[req.matches[1]]) {
        if (matches(object, where)) found.push_back(object);
      }
    }
    // Objects are kept in order of creation, so newest first is simply the reverse. Other order
    // values leave the list as it is.
    if (req.get_param_value("order") == "-createdAt") std::reverse(found.begin(), found.end());
    json results = json::array();
    // Skip and limit apply after filtering and ordering: with 5 matches, skip 2 and limit 2 give
    // the third and fourth. A skip past the end gives an empty list.
    for (std::size_t i = skip; i < found.size() && results.size() < limit; ++i) {
      results.push_back(found[i]);
    }
    send_json(res, 200, {{"results", results}});
  });
  // Users and sessions.
  _server.Get("/1.1/users/me", [this](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    std::lock_guard lock(_mutex);
    const auto it = _sessions.find(req.get_header_value("X-LC-Session"));
    if (it == _sessions.end()) return send_error(res, 400, 211, "Could not find user.");
    send_json(res, 200, {{"objectId", it->second}});
  });
  // Creates a new user on every call, also for a phone number seen before, and opens a session for
  // it: user obj1 gets "token-obj1". create locks by itself, so the lock for _sessions is taken
  // only afterwards.
  auto sign_in = [this](json user, httplib::Response& res) {
    const json made = create("_User", std::move(user));
    const std::string token = "token-" + made["objectId"].get<std::string>();
    {
      std::lock_guard lock(_mutex);
      _sessions[token] = made["objectId"];
    }
    json out = made;
    out["sessionToken"] = token;
    send_json(res, 201, out);
  };
  _server.Post("/1.1/users", [this, sign_in](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) return send_error(res, 400, 107, "Malformed json object.");
    sign_in(body, res);
  });
  _server.Post("/1.1/requestSmsCode", [this](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("mobilePhoneNumber")) {
      return send_error(res, 400, 127, "Invalid mobile phone number.");
    }
    send_json(res, 200, json::object());
  });
  _server.Post("/1.1/usersByMobilePhone",
               [this, sign_in](const httplib::Request& req, httplib::Response& res) {
                 if (!authorised(req, res)) return;
                 const json body = json::parse(req.body, nullptr, false);
                 std::string code;
                 {
                   std::lock_guard lock(_mutex);
                   code = _sms_code;
                 }
                 // The code is not used up by a sign-in; it stays valid until set_sms_code changes
                 // it.
                 if (!body.is_object() || body.value("smsCode", "") != code) {
                   return send_error(res, 400, 603, "Invalid SMS code.");
                 }
                 sign_in({{"mobilePhoneNumber", body.value("mobilePhoneNumber", "")}}, res);
               });
  // A new token for the user; the old one stops working.
  _server.Put(R"(/1\.1/users/(\w+)/refreshSessionToken)",
              [this](const httplib::Request& req, httplib::Response& res) {
                if (!authorised(req, res)) return;
                std::lock_guard lock(_mutex);
                const auto it = _sessions.find(req.get_header_value("X-LC-Session"));
                if (it == _sessions.end() || it->second != req.matches[1]) {
                  return send_error(res, 400, 211, "Could not find user.");
                }
                // Copied before the erase, which invalidates the iterator. The counter makes the
                // new token differ from the old: obj1 with _next_id at 2 gets "token-obj1-2".
                const std::string user_id = it->second;
                const std::string token = "token-" + user_id + "-" + std::to_string(_next_id++);
                _sessions.erase(it);
                _sessions[token] = user_id;
                send_json(res, 200, {{"objectId", user_id}, {"sessionToken", token}});
              });
  _server.Get("/1.1/date", [this](const httplib::Request& req, httplib::Response& res) {
    if (!authorised(req, res)) return;
    // A fixed time, so results do not depend on the machine's clock.
    send_json(res, 200, {{"__type", "Date"}, {"iso", "2026-12-20T12:00:00.000Z"}});
  });
}

}  // namespace vexling::testing
