#pragma once
// The screen-capture chooser opened by the pet's "💻" icon: a small always-on-top window
// "截图选项" with "📷 全屏截图", "✂️ 区域截图" and "取消". A capture is offered
// to the save-as dialog and a saved path is confirmed in a "截图成功" box; the chooser stays open
// until "取消" or its title bar closes it. Each call of the controller opens another one.

#include <QWidget>

namespace vexling {

class ScreenshotManager;

class CaptureChooser final : public QWidget {
 public:
  // Shown at once at the main window's position plus (100, 50); deletes itself when closed.
  // The manager must outlive the window.
  CaptureChooser(QWidget* main_window, ScreenshotManager& manager);

  // The targets of the first two buttons. A capture that yields nothing and a cancelled save
  // end silently; errors while grabbing or writing propagate.
  void capture_fullscreen();
  void capture_region();

 private:
  void _save_and_report(const QImage& image, const QString& what);

  QWidget* _main_window;
  ScreenshotManager& _manager;
};

}  // namespace vexling
