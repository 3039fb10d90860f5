#pragma once
// Throw-away MariaDB servers for the remote tests: the shared one the ctest fixture starts,
// and private ones a test may stop or kill. Failures throw, so a test without its server
// fails instead of skipping.

#include <filesystem>
#include <string>
#include <vector>

#include "core/mysql_client.h"
#include "support/temp_dir.h"

namespace vexling::testing {

struct ServerInfo {
  std::filesystem::path dir;  // holds the socket "sock"
  int port = 0;
  int pid = 0;
  std::string user;
  std::string password;
  std::string database;
};

ServerInfo read_server_state(const std::filesystem::path& state_file);
// The server of the ctest fixture.
ServerInfo shared_server();

// Client settings for one database of the server.
MySQLSettings settings_for(const ServerInfo& server, const std::string& database);
// A new empty database with a unique name.
std::string create_database(const ServerInfo& server);

// Runs SQL as root through the mariadb command-line client (not the code under test);
// one tab-separated line per result row.
std::vector<std::string> sql_rows(const ServerInfo& server, const std::string& sql);

// A port on 127.0.0.1 where nothing listens.
int free_port();

// A server of its own, stopped and removed at the end.
class PrivateServer {
 public:
  PrivateServer();
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const ServerInfo& info() const { return _info; }
  void kill();    // SIGKILL; returns once the port refuses connections
  void pause();   // SIGSTOP: the port still accepts, nothing answers
  void resume();  // SIGCONT
  // Every thread of the server is stopped.
  bool paused() const;
  void restart();  // after kill: the same data folder and port

 private:
  void _run(const char* command);

  TempDir _state_dir;
  std::filesystem::path _state;
  ServerInfo _info;
};

}  // namespace vexling::testing
