/*
 * Backs the sandbox with a temporary directory that XDG_CONFIG_HOME names while the guard lives.
 * entry() reads the desktop file back as raw text; starts() looks for two lines in it, then hands
 * the file to desktop-file-validate. block_writes() occupies the folder's path, so it has to run
 * before anything creates that folder.
 */
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "autostart_sandbox.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::testing {

struct AutostartSandbox::State {
  TempDir config;
  // Must follow config: members are built in order and this initializer reads config.path().
  ScopedEnv env{"XDG_CONFIG_HOME", path_to_utf8(config.path())};
  std::filesystem::path folder() const { return config.path() / "autostart"; }
  std::filesystem::path file() const { return folder() / "vexling.desktop"; }
};

AutostartSandbox::AutostartSandbox() : _state(std::make_unique<State>()) {}
AutostartSandbox::~AutostartSandbox() = default;

std::optional<std::string> AutostartSandbox::entry() const {
  // With a plain file in the folder's place this is also false, so entry() gives nullopt rather
  // than throwing.
  if (!std::filesystem::is_regular_file(_state->file())) return std::nullopt;
  std::ifstream in(_state->file(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

::testing::AssertionResult AutostartSandbox::starts(const QString& program) const {
  const std::optional<std::string> text = entry();
  if (!text) return ::testing::AssertionFailure() << "no entry";
  // The newlines on both sides demand a whole line, so an Exec line with further arguments does
  // not match.
  for (const std::string& line : {"\nExec=\"" + program.toStdString() + "\"\n",
                                  std::string("\nX-GNOME-Autostart-enabled=true\n")}) {
    if (text->find(line) == std::string::npos) {
      return ::testing::AssertionFailure() << "no line " << line << " in\n" << *text;
    }
  }
#ifdef VEXLING_DESKTOP_FILE_VALIDATE
  QProcess validate;
  validate.start(VEXLING_DESKTOP_FILE_VALIDATE,
                 {QString::fromStdString(path_to_utf8(_state->file()))});
  // Also false when the program could not be started.
  if (!validate.waitForFinished(10000)) return ::testing::AssertionFailure() << "no validator";
  const QByteArray said = validate.readAll().trimmed();
  if (validate.exitCode() != 0 || !said.isEmpty()) {  // neither error nor hint
    return ::testing::AssertionFailure() << "desktop-file-validate: " << said.toStdString();
  }
  return ::testing::AssertionSuccess();
#else
  return ::testing::AssertionFailure()
         << "desktop-file-validate was not found when the tests were configured";
#endif
}

// A file where the folder belongs.
void AutostartSandbox::block_writes() {
  // The temporary stream closes at the end of the statement and leaves a regular file named
  // autostart.
  std::ofstream(_state->folder()) << "a file where the folder belongs";
}

}  // namespace vexling::testing
