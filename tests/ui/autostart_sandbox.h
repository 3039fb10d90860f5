#pragma once
// The session's autostart facility pointed at a private place for the guard's lifetime, so
// that a test neither sees nor changes the user's own entry: $XDG_CONFIG_HOME on POSIX, a
// private key standing in for HKEY_CURRENT_USER on Windows.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace vexling::testing {

class AutostartSandbox {
 public:
  AutostartSandbox();
  ~AutostartSandbox();
  AutostartSandbox(const AutostartSandbox&) = delete;
  AutostartSandbox& operator=(const AutostartSandbox&) = delete;

  // The entry as the session reads it (the desktop file's text, the Run value); nothing when
  // there is none.
  std::optional<std::string> entry() const;
  // Success when the entry starts `program` (QCoreApplication::applicationFilePath()) and is
  // one the session accepts.
  ::testing::AssertionResult starts(const QString& program) const;
  // From now on the entry cannot be written.
  void block_writes();

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace vexling::testing
