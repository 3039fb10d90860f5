#pragma once
// The real vexling binary on a test display, with its own data and runtime folders.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "util/clock.h"
#include "util/paths.h"
#include "x_session.h"

namespace vexling::e2e {

inline const QString WINDOW_TITLE = QStringLiteral("打工人Vexling");

// Variables that run the program under libfaketime with this clock (e.g.
// "@2026-12-20 23:59:45 x10"). The library is preloaded directly: the faketime wrapper keeps
// shared memory and a semaphore named after its process id, which a killed run leaves
// behind for a later process with the same id to fail on. File times stay real: the program
// reads none, and faking them made each start a second slower (the font look-up stats
// thousands of files).
inline std::map<QString, QString> faked_clock(const QString& clock) {
  return {{"LD_PRELOAD", LIBFAKETIME}, {"FAKETIME", clock}, {"NO_FAKE_STAT", "1"}};
}

// The same with the clock read from file at every call (one line in FAKETIME's forms): a
// case moves the program's clock by writing the file while it runs.
inline std::map<QString, QString> faked_clock_file(const std::filesystem::path& file) {
  return {{"LD_PRELOAD", LIBFAKETIME},
          {"FAKETIME_TIMESTAMP_FILE", QString::fromStdString(path_to_utf8(file))},
          {"FAKETIME_NO_CACHE", "1"},
          {"NO_FAKE_STAT", "1"}};
}

// The clock of every run that does not set its own: from 10:00 on a Wednesday without an
// event of the holiday calendar, so no greeting bubble comes, no midnight is crossed, and
// what a case expects does not depend on the day it runs. Cases about holidays or the day's
// end set their own clock with faked_clock or faked_clock_file.
inline constexpr Date PLAIN_DAY{2026, 3, 11};
inline const QString PLAIN_DAY_CLOCK = QStringLiteral("@2026-03-11 10:00:00");

class VexlingProcess {
 public:
  // extra_env: further variables (e.g. the first-paint probe, or faked_clock for a case's
  // own date; without one the program runs on PLAIN_DAY); launcher: a program and its
  // arguments that run the binary (e.g. a shell that adds options).
  VexlingProcess(const XSession& session, const std::filesystem::path& data_dir,
                 const std::filesystem::path& runtime_dir,
                 const std::map<QString, QString>& extra_env = {},
                 const QStringList& launcher = {});
  ~VexlingProcess();  // kills the program if it still runs
  VexlingProcess(const VexlingProcess&) = delete;
  VexlingProcess& operator=(const VexlingProcess&) = delete;

  // The program's main window once it is shown, or empty after timeout_ms.
  QString wait_for_window(int timeout_ms = 15000);
  // True when the program ended by itself within timeout_ms.
  bool wait_for_exit(int timeout_ms = 15000);
  int exit_code() const;
  bool exited_normally() const;
  // What the program wrote so far on standard output and standard error.
  std::string output() const;
  std::string errors() const;
  void kill_hard();  // SIGKILL: no clean-up of any kind

 private:
  const XSession& _session;
  std::unique_ptr<QProcess> _process;
  std::filesystem::path _out;
  std::filesystem::path _err;
  qint64 _pid = 0;  // runs under libfaketime, whose leftovers go with it
};

}  // namespace vexling::e2e
