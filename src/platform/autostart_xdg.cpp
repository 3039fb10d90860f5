// The freedesktop.org autostart entry "vexling.desktop" in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart when unset), which desktop sessions run at log-in.
#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <filesystem>

#include "core/atomic_file.h"
#include "platform/autostart.h"
#include "util/paths.h"

namespace vexling::platform {
namespace {

namespace fs = std::filesystem;

fs::path entry_path() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return path_from_utf8(config.toStdString()) / "autostart" / "vexling.desktop";
}

// The executable as one Exec= argument: quoted, with the characters the desktop entry format
// reserves inside quotes escaped, then the string value's own escaping of '\', and '%' doubled
// so that it is no field code.
std::string exec_argument(const QString& program) {
  std::string quoted = "\"";
  for (const char c : program.toStdString()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    if (c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return quoted + '"';
}

class XdgAutostart final : public Autostart {
 public:
  bool available() const override { return true; }

  bool enabled() const override {
    std::error_code ec;
    return fs::is_regular_file(entry_path(), ec);
  }

  std::error_code set_enabled(bool on) override {
    const fs::path entry = entry_path();
    std::error_code ec;
    if (!on) {
      fs::remove(entry, ec);
      return ec;
    }
    const QString program = QCoreApplication::applicationFilePath();
    // A line break cannot be written in a desktop entry at all.
    if (program.isEmpty() || program.contains(QLatin1Char('\n'))) {
      return std::make_error_code(std::errc::invalid_argument);
    }
    fs::create_directories(entry.parent_path(), ec);
    if (ec) return ec;
    const std::string content =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Vexling\n"
        "Name[zh_CN]=打工人Vexling\n"
        "Exec=" +
        exec_argument(program) +
        "\n"
        "Icon=vexling\n"
        "Terminal=false\n"
        "StartupNotify=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    return write_file_atomically(entry, content, FileMode::owner_only);
  }
};

}  // namespace

std::unique_ptr<Autostart> make_autostart() { return std::make_unique<XdgAutostart>(); }

}  // namespace vexling::platform
