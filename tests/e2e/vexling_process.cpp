#include "vexling_process.h"

#include <stdexcept>

#include "util/paths.h"

namespace vexling::e2e {

VexlingProcess::VexlingProcess(const XSession& session, const std::filesystem::path& data_dir,
                               const std::filesystem::path& runtime_dir,
                               const std::map<QString, QString>& extra_env)
    : _session(session), _process(std::make_unique<QProcess>()) {
  QProcessEnvironment env = session.env();
  env.insert("VEXLING_DATA_DIR", QString::fromStdString(path_to_utf8(data_dir)));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(path_to_utf8(runtime_dir)));
  for (const auto& [name, value] : extra_env) env.insert(name, value);
  _process->setProcessEnvironment(env);
  _process->start(VEXLING_BINARY, {});
  if (!_process->waitForStarted(10000)) throw std::runtime_error("vexling did not start");
}

VexlingProcess::~VexlingProcess() {
  if (_process->state() != QProcess::NotRunning) kill_hard();
}

QString VexlingProcess::wait_for_window(int timeout_ms) {
  QString window;
  wait_until(
      [&] {
        window = _session.find_window(WINDOW_TITLE);
        return !window.isEmpty() || _process->state() == QProcess::NotRunning;
      },
      timeout_ms);
  return window;
}

bool VexlingProcess::wait_for_exit(int timeout_ms) {
  return _process->state() == QProcess::NotRunning || _process->waitForFinished(timeout_ms);
}

int VexlingProcess::exit_code() const { return _process->exitCode(); }

bool VexlingProcess::exited_normally() const {
  return _process->state() == QProcess::NotRunning &&
         _process->exitStatus() == QProcess::NormalExit;
}

std::string VexlingProcess::output() {
  _out += _process->readAllStandardOutput().toStdString();
  return _out;
}

std::string VexlingProcess::errors() {
  _err += _process->readAllStandardError().toStdString();
  return _err;
}

void VexlingProcess::kill_hard() {
  _process->kill();
  _process->waitForFinished(5000);
}

}  // namespace vexling::e2e
