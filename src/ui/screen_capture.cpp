// The screen-capture operations of ScreenshotManager.
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <stdexcept>

#include "platform/virtual_screen.h"
#include "ui/region_overlay.h"
#include "ui/screenshot.h"
#include "util/paths.h"

namespace vexling {
namespace {

// Every monitor grabbed on its own (in its physical pixels) and painted at its physical place
// in the virtual screen, one image pixel per screen pixel; parts of the rectangle that no
// monitor covers stay black.
QImage grab_virtual_screen(const QRect& virtual_screen) {
  QImage image(virtual_screen.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  for (QScreen* screen : QGuiApplication::screens()) {
    QPixmap grab = screen->grabWindow(0);
    // Makes the painter use the grab's pixels one to one. At a ratio of 2, a grab 3840 pixels wide
    // would otherwise be painted only 1920 wide.
    grab.setDevicePixelRatio(1.0);
    // Monitors can lie at negative coordinates, while the image starts at (0, 0). If the leftmost
    // monitor is at x = -1920, it is painted at 0 and one at x = 0 is painted at 1920.
    painter.drawPixmap(platform::device_geometry(*screen).topLeft() - virtual_screen.topLeft(),
                       grab);
  }
  return image;
}

}  // namespace

QImage ScreenshotManager::capture_fullscreen() const {
  return grab_virtual_screen(platform::virtual_screen());
}

// Blocks in a local event loop until the overlay is gone, then cuts the selection out of the
// frozen picture. Gives none after Escape or when the selection has no width or height.
std::optional<QImage> ScreenshotManager::capture_region(QWidget* root) {
  _region_selecting = true;
  _start_x = _start_y = _end_x = _end_y = 0;
  const QRect screen = platform::virtual_screen();
  // Frozen before the overlay appears, so the veil never ends up in the picture.
  const QImage frozen = grab_virtual_screen(screen);

  RegionOverlay* overlay = nullptr;
  RegionOverlay::Handlers handlers;
  handlers.press = [this](QPoint p) {
    _start_x = p.x();
    _start_y = p.y();
  };
  // Captures the overlay variable by reference because the overlay is created only after its
  // handlers. This frame outlives the overlay, as the loop below ends on its destruction.
  handlers.drag = [this, &overlay](QPoint p) {
    if (!_region_selecting) return;
    overlay->set_selection(QRect(QPoint(std::min(_start_x, p.x()), std::min(_start_y, p.y())),
                                 QPoint(std::max(_start_x, p.x()), std::max(_start_y, p.y()))));
  };
  handlers.release = [this, &overlay](QPoint p) {
    _end_x = p.x();
    _end_y = p.y();
    _region_selecting = false;
    overlay->close();
  };
  handlers.escape = [this, &overlay] {
    _region_selecting = false;
    // Equal start and end points make the size check after the loop return none.
    _start_x = _start_y = _end_x = _end_y = 0;
    overlay->close();
  };
  overlay = new RegionOverlay(root, frozen, screen, std::move(handlers));
  _region_window = overlay;

  QEventLoop wait;
  // Closing only schedules the deletion, so the loop waits for destroyed, after which no handler
  // can run on these locals.
  QObject::connect(overlay, &QObject::destroyed, &wait, &QEventLoop::quit);
  overlay->show();
  overlay->raise();
  overlay->activateWindow();
  overlay->setFocus();
  wait.exec();

  if (_end_x == _start_x || _end_y == _start_y) return std::nullopt;
  // The end point is exclusive, and a drag in any direction works: from (110, 70) to (10, 20)
  // gives a 100 by 50 rectangle at (10, 20). Overlay coordinates are also pixel positions in
  // frozen.
  const QRect selected(std::min(_start_x, _end_x), std::min(_start_y, _end_y),
                       std::abs(_end_x - _start_x), std::abs(_end_y - _start_y));
  return frozen.copy(selected);
}

// Returns the chosen path with native separators, or none when the dialog is cancelled; a failed
// write throws.
std::optional<std::string> ScreenshotManager::save_image(
    const QImage& image, QWidget* parent, const std::optional<std::string>& default_dir) {
  const QString folder = QString::fromStdString(default_dir ? *default_dir : path_to_utf8(_dir));
  QFileDialog dialog(parent, QStringLiteral("保存截图"), folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.setNameFilters({QStringLiteral("PNG files (*.png)"), QStringLiteral("All files (*.*)")});
  dialog.selectFile(QString::fromStdString("screenshot_" + _timestamp() + ".png"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  const QString path = dialog.selectedFiles().front();
  const std::string native = QDir::toNativeSeparators(path).toStdString();
  // The format is given explicitly, so the file is a PNG whatever suffix was typed.
  if (!image.save(path, "PNG")) throw std::runtime_error("cannot write the screenshot " + native);
  _keep_private_if_default(path_from_utf8(native));
  return native;
}

}  // namespace vexling
