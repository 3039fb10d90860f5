#include "ui/tray_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "core/atomic_file.h"
#include "util/paths.h"

namespace vexling {

namespace {

// A queued call on the event loop: the tray's signal returns before the callback runs.
void post(const TrayIcon::Callback& callback) {
  if (!callback) return;
  QTimer::singleShot(0, QCoreApplication::instance(), callback);
}

QIcon load_icon() {
  const QString path = tray_icon_path();
  if (ensure_tray_icon_file(path)) {
    const QImage image = QImageReader(path).read();
    if (!image.isNull()) return QIcon(QPixmap::fromImage(image));
  }
  return QIcon(QPixmap::fromImage(draw_tray_icon()));
}

}  // namespace

QString tray_icon_path() { return QDir(QDir::tempPath()).filePath(QStringLiteral("vexling.ico")); }

QImage draw_tray_icon() {
  // Pixel by pixel rather than QPainter's unsmoothed ellipse, which is not symmetric at this
  // size: a pixel belongs to the ellipse in the box from pixel a to pixel b (inclusive) when
  // its centre lies inside; the 2-pixel rim is the box minus the box inset by 2.
  const auto inside = [](int x, int y, int a, int b) {
    const double c = (a + b + 1) / 2.0, r = (b - a + 1) / 2.0;
    const double dx = (x + 0.5 - c) / r, dy = (y + 0.5 - c) / r;
    return dx * dx + dy * dy <= 1.0;
  };
  const QColor red("#FF0000"), pink("#FF6B6B");
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (inside(x, y, 10, 22)) {
        image.setPixelColor(x, y, red);
      } else if (inside(x, y, 6, 26)) {
        image.setPixelColor(x, y, pink);
      } else if (inside(x, y, 4, 28)) {
        image.setPixelColor(x, y, red);
      }
    }
  }
  return image;
}

bool ensure_tray_icon_file(const QString& path) {
  if (QFileInfo::exists(path)) return true;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "ico").write(draw_tray_icon())) {
    std::cerr << "vexling: the tray icon could not be encoded; it is drawn instead\n";
    return false;
  }
  // Written whole or not at all: a half-written file would be reused by every later run.
  const std::string file = path.toStdString();
  if (const std::error_code error = write_file_atomically(
          path_from_utf8(file), std::string_view(bytes.constData(), std::size_t(bytes.size())),
          FileMode::normal)) {
    std::cerr << "vexling: tray icon file " << file
              << " not written; it is drawn instead: " << error.message() << '\n';
    return false;
  }
  return true;
}

TrayIcon::TrayIcon(Callback on_settings, Callback on_quit, Callback on_help_lines)
    : _on_settings(std::move(on_settings)),
      _on_quit(std::move(on_quit)),
      _on_help_lines(std::move(on_help_lines)) {}

TrayIcon::~TrayIcon() { stop(); }

bool TrayIcon::start() {
  stop();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  try {
    _menu = std::make_unique<QMenu>();
    if (_on_help_lines) {
      QObject::connect(_menu->addAction(QStringLiteral("求助热线")), &QAction::triggered,
                       [callback = _on_help_lines] { post(callback); });
    }
    QAction* settings = _menu->addAction(QStringLiteral("设置"));
    _menu->setDefaultAction(settings);
    QObject::connect(settings, &QAction::triggered, [callback = _on_settings] { post(callback); });
    QAction* quit = _menu->addAction(QStringLiteral("退出"));
    QObject::connect(quit, &QAction::triggered, [callback = _on_quit] { post(callback); });

    _tray = std::make_unique<QSystemTrayIcon>(load_icon());
    _tray->setToolTip(QStringLiteral("Vexling"));
    _tray->setContextMenu(_menu.get());
    QObject::connect(_tray.get(), &QSystemTrayIcon::activated,
                     [callback = _on_settings](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Trigger) post(callback);
                     });
    _tray->show();
    return true;
  } catch (const std::exception&) {
    // A tray is a convenience: without one the program runs on.
    stop();
    return false;
  }
}

void TrayIcon::stop() {
  _tray.reset();
  _menu.reset();
}

}  // namespace vexling
