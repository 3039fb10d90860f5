/*
 * Starts an Xvfb child process, learns its display number through a pipe and terminates it on
 * destruction. Shell commands can then be run against that display.
 */
#include "support/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace vexling::testing {

Xvfb::Xvfb(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  _pid = fork();
  if (_pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a child that exits early ends the read with 0 instead of
  // leaving poll to time out.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The server writes its display number and a line break once it accepts clients.
  while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    // The destructor does not run when the constructor throws, so the child is killed and reaped
    // here.
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  // "99\n" becomes ":99".
  _display = ":" + number.substr(0, number.find('\n'));
}

Xvfb::~Xvfb() {
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
}

int run_on_display(const std::string& display, const std::string& command) {
  const int status = std::system(("DISPLAY=" + display + " " + command).c_str());
  // A shell ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vexling::testing
