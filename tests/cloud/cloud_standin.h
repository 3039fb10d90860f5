#pragma once
// A local stand-in of the cloud object store's REST interface (version 1.1) for tests:
// objects kept in memory, the documented requests and error bodies, on 127.0.0.1 at a
// random port. Faults can be switched on to test the client's error paths.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vexling::testing {

class CloudStandIn {
 public:
  // never_answers: the request is read and no answer ever comes (until the stand-in ends);
  // endless_body: a 200 answer whose body never ends; padded: every request is answered
  // {"objectId": "padded"} stretched with spaces to the size set by set_answer_size.
  enum class Fault {
    none,
    server_error_text,
    malformed_json,
    slow,
    never_answers,
    endless_body,
    padded
  };

  CloudStandIn(std::string app_id = "test-app", std::string app_key = "test-key");
  ~CloudStandIn();

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(_port); }
  const std::string& app_id() const { return _app_id; }
  const std::string& app_key() const { return _app_key; }

  void set_fault(Fault fault) { _fault = fault; }
  void set_answer_size(std::size_t bytes) { _answer_size = bytes; }
  // Connections accepted and still open from both ends (a held request whose client gave up
  // no longer counts). Read from the system's TCP table.
  std::size_t open_connections() const;
  // The SMS code that usersByMobilePhone accepts.
  void set_sms_code(std::string code);

  std::vector<nlohmann::json> objects(const std::string& class_name);
  void put_object(const std::string& class_name, nlohmann::json object);
  // "METHOD path" of every request received, in order.
  std::vector<std::string> requests();
  std::size_t count_requests(const std::string& prefix);
  // Whether the token names a live session (logout replaces a user's token).
  bool has_session(const std::string& token);
  // Called in the handler of every request before it is answered, on the server's threads.
  void set_request_hook(std::function<void()> hook);

 private:
  bool authorised(const httplib::Request& req, httplib::Response& res);
  bool faulted(httplib::Response& res);
  nlohmann::json create(const std::string& class_name, nlohmann::json fields);
  void routes();

  std::string _app_id, _app_key;
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
  std::atomic<Fault> _fault{Fault::none};
  std::atomic<std::size_t> _answer_size{0};
  std::condition_variable _released;  // wakes held requests when the stand-in ends
  bool _stopping = false;             // under _mutex
  std::mutex _mutex;
  std::map<std::string, std::vector<nlohmann::json>> _classes;
  std::map<std::string, std::string> _sessions;  // token -> user objectId
  std::vector<std::string> _requests;
  std::function<void()> _request_hook;
  std::string _sms_code = "123456";
  long _next_id = 1;
};

}  // namespace vexling::testing
