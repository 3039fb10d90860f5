/*
 * Controls MariaDB test servers by running shell commands and reading back their results. A script
 * starts, restarts and stops a private server and is handed the path of a key=value state file,
 * which is parsed into a ServerInfo. That record supplies the port and credentials for client
 * settings, the socket folder for SQL and the pid for signals. Commands that fail surface as
 * std::runtime_error.
 */
#include "remote/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "support/process_state.h"

namespace vexling::testing {

namespace {

std::string run_command(const std::string& command) {
  // popen captures standard output only, so a caller that wants error messages in the exception
  // adds 2>&1 to the command.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // The exit status is known only here, once the output has been read to its end.
  if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command + "\n" + out);
  return out;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
  // quote added and the string reopened: it's becomes 'it'\''s'.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool port_refuses(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = loopback(port);
  // A stopped process still has its listening socket, so only ECONNREFUSED counts as gone. errno
  // is read before close, which may overwrite it.
  const bool refused =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  ::close(fd);
  return refused;
}

}  // namespace

ServerInfo read_server_state(const std::filesystem::path& state_file) {
  std::ifstream in(state_file);
  if (!in) {
    throw std::runtime_error("no MariaDB test server: " + state_file.string() +
                             " is missing (run the tests through ctest)");
  }
  ServerInfo info;
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Splitting at the first '=' keeps later ones in the value: password=a=b gives "a=b".
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "dir") info.dir = value;
    if (name == "port") info.port = std::stoi(value);
    if (name == "pid") info.pid = std::stoi(value);
    if (name == "user") info.user = value;
    if (name == "password") info.password = value;
    if (name == "database") info.database = value;
  }
  // Zero is the default of both fields, so it means the line was absent; the text fields may stay
  // empty.
  if (info.port == 0 || info.pid == 0) throw std::runtime_error("incomplete server state");
  return info;
}

ServerInfo shared_server() { return read_server_state(VEXLING_MARIADB_STATE); }

MySQLSettings settings_for(const ServerInfo& server, const std::string& database) {
  return {{"host", "127.0.0.1"},  {"port", std::to_string(server.port)},
          {"user", server.user},  {"password", server.password},
          {"database", database}, {"charset", "utf8mb4"}};
}

std::string create_database(const ServerInfo& server) {
  // Seeded once per process, so successive calls draw on one sequence instead of reseeding.
  static std::mt19937_64 random{std::random_device{}()};
  const std::string name = "t_" + std::to_string(random());
  sql_rows(server, "CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4");
  return name;
}

std::vector<std::string> sql_rows(const ServerInfo& server, const std::string& sql) {
  // Batch mode escapes line breaks inside values, so each output line is one row. --no-defaults
  // must come first to keep option files out.
  const std::string out = run_command(
      "mariadb --no-defaults --batch --skip-column-names --default-character-set="
      "utf8mb4 -uroot --socket=" +
      quoted((server.dir / "sock").string()) + " -e " + quoted(sql));
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    // Without a final line break, end is npos and substr clamps the length to the rest. "a\nb\n"
    // gives two rows, with no empty one after.
    rows.push_back(out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  // Binding to port 0 lets the kernel choose a port, which getsockname then writes into address.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    throw std::runtime_error("no free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

PrivateServer::PrivateServer() : _state(_state_dir.path() / "mariadb.state") { _run("start"); }

PrivateServer::~PrivateServer() {
  try {
    _run("stop");
  } catch (const std::exception&) {
    // Nothing more to do for a server that would not stop.
  }
}

void PrivateServer::_run(const char* command) {
  run_command("bash " + quoted(VEXLING_MARIADB_SCRIPT) + " " + command + " " +
              quoted(_state.string()) + " 2>&1");
  // A restarted server has a new pid, so the record is reloaded before kill, pause or resume
  // signal it.
  if (std::string_view(command) != "stop") _info = read_server_state(_state);
}

void PrivateServer::kill() {
  ::kill(_info.pid, SIGKILL);
  // SIGKILL is sent without waiting for the process to end, so the port is polled for up to 30
  // seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!port_refuses(_info.port)) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("server lives");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool PrivateServer::paused() const { return process_stopped(_info.pid); }

void PrivateServer::pause() {
  ::kill(_info.pid, SIGSTOP);
  // The stop takes effect asynchronously: wait until every thread of the server is stopped,
  // or a request sent right after could still be answered.
  for (int i = 0; i < 500 && !paused(); ++i) {
    // At most 500 rounds of 2 ms, about a second; running out does not throw, so callers can check
    // paused().
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
void PrivateServer::resume() { ::kill(_info.pid, SIGCONT); }
void PrivateServer::restart() { _run("restart"); }

}  // namespace vexling::testing
