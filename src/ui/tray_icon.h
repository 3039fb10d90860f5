#pragma once
// The system-tray icon: a small red disc whose menu opens the help lines ("求助热线"), the
// settings ("设置", also the platform's activation gesture on the icon) and quits the
// program ("退出").

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace vexling {

// "vexling.ico" in the temporary folder.
QString tray_icon_path();

// The icon picture: 32 x 32, transparent, a disc of #FF6B6B with a 2-pixel #FF0000 rim over
// pixels 4..28 and a #FF0000 disc over pixels 10..22.
QImage draw_tray_icon();

// Writes draw_tray_icon() as an ICO file at path unless a file is already there (that one is
// left untouched). True when a file is at path afterwards.
bool ensure_tray_icon_file(const QString& path);

class TrayIcon {
 public:
  using Callback = std::function<void()>;

  // The callbacks run on the GUI thread from the event loop, after the tray's own signal
  // has returned, so they may stop or destroy this object. Without on_help_lines the menu
  // has no "求助热线". Nothing is shown yet.
  TrayIcon(Callback on_settings, Callback on_quit, Callback on_help_lines = {});
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Shows the icon (from tray_icon_path(), created on first use; the same picture drawn in
  // memory when the file cannot be written or read) with the tooltip "Vexling". When the
  // desktop has no tray, or anything fails, there is no tray and no message; false then.
  bool start();
  // Removes the icon; harmless when there is none.
  void stop();
  bool is_running() const { return _tray != nullptr; }

  QSystemTrayIcon* tray() const { return _tray.get(); }
  QMenu* menu() const { return _menu.get(); }

 private:
  Callback _on_settings;
  Callback _on_quit;
  Callback _on_help_lines;
  std::unique_ptr<QMenu> _menu;
  std::unique_ptr<QSystemTrayIcon> _tray;
};

}  // namespace vexling
