/*
 * Runs the real binary as a child process with a case's folders and clock in its environment, and
 * watches it from outside through the display and its two output files. The constructor returns
 * once the process has started, which says nothing about its window, so a case waits for that
 * before acting on it. The session is held by reference and must outlive the object. Destruction
 * kills a program that still runs, then clears what the clock library left under its process id.
 */
#include "vexling_process.h"

#include <semaphore.h>
#include <sys/mman.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "util/paths.h"

namespace vexling::e2e {
namespace {
int started = 0;  // names each run's output files
}  // namespace

// The counter goes up in _out and is only read in _err, which works because _out is declared first
// in the class. The first run writes vexling-1.out and vexling-1.err.
VexlingProcess::VexlingProcess(const XSession& session, const std::filesystem::path& data_dir,
                               const std::filesystem::path& runtime_dir,
                               const std::map<QString, QString>& extra_env,
                               const QStringList& launcher)
    : _session(session),
      _process(std::make_unique<QProcess>()),
      _out(runtime_dir / ("vexling-" + std::to_string(++started) + ".out")),
      _err(runtime_dir / ("vexling-" + std::to_string(started) + ".err")) {
  // Files, not pipes: nothing here runs an event loop that would drain a pipe.
  _process->setStandardOutputFile(QString::fromStdString(path_to_utf8(_out)));
  _process->setStandardErrorFile(QString::fromStdString(path_to_utf8(_err)));
  QProcessEnvironment env = session.env();
  env.insert("VEXLING_DATA_DIR", QString::fromStdString(path_to_utf8(data_dir)));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(path_to_utf8(runtime_dir)));
  // Either variable means the case brings its own clock, so the default one is left out.
  if (extra_env.count("FAKETIME") == 0 && extra_env.count("FAKETIME_TIMESTAMP_FILE") == 0) {
    for (const auto& [name, value] : faked_clock(PLAIN_DAY_CLOCK)) env.insert(name, value);
  }
  // Inserted last, so a case can override everything set above.
  for (const auto& [name, value] : extra_env) env.insert(name, value);
  _process->setProcessEnvironment(env);
  if (launcher.isEmpty()) {
    _process->start(VEXLING_BINARY, {});
  } else {
    _process->start(launcher.front(), launcher.mid(1) << VEXLING_BINARY);
  }
  if (!_process->waitForStarted(10000)) throw std::runtime_error("vexling did not start");
  // Saved now because QProcess reports 0 once the program has ended, and the destructor still
  // needs the number.
  _pid = _process->processId();
}

VexlingProcess::~VexlingProcess() {
  if (_process->state() != QProcess::NotRunning) kill_hard();
  // libfaketime removes its shared memory and semaphore at exit, which the program's
  // immediate exit skips.
  const std::string pid = std::to_string(_pid);
  ::shm_unlink(("/faketime_shm_" + pid).c_str());
  ::sem_unlink(("/faketime_sem_" + pid).c_str());
}

QString VexlingProcess::wait_for_window(int timeout_ms) {
  QString window;
  wait_until(
      [&] {
        window = _session.find_window(WINDOW_TITLE);
        // A program that ends early stops the wait too, so a failed start returns empty without
        // using up the timeout.
        return !window.isEmpty() || _process->state() == QProcess::NotRunning;
      },
      timeout_ms);
  return window;
}

bool VexlingProcess::wait_for_exit(int timeout_ms) {
  // The state is asked first because waitForFinished returns false for a process that has already
  // ended.
  return _process->state() == QProcess::NotRunning || _process->waitForFinished(timeout_ms);
}

int VexlingProcess::exit_code() const { return _process->exitCode(); }

bool VexlingProcess::exited_normally() const {
  return _process->state() == QProcess::NotRunning &&
         _process->exitStatus() == QProcess::NormalExit;
}

namespace {
std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

std::string VexlingProcess::output() const { return read_all(_out); }

std::string VexlingProcess::errors() const { return read_all(_err); }

void VexlingProcess::kill_hard() {
  _process->kill();
  _process->waitForFinished(5000);
}

}  // namespace vexling::e2e
