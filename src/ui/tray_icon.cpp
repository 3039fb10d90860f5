#include "ui/tray_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <exception>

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
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  // Without antialiasing, like a pixel-box drawing: a box from pixel a to pixel b inclusive
  // covers [a, b + 1) and a rim of width w is the box minus the box inset by w.
  painter.setBrush(QColor("#FF0000"));
  painter.drawEllipse(QRectF(4, 4, 25, 25));
  painter.setBrush(QColor("#FF6B6B"));
  painter.drawEllipse(QRectF(6, 6, 21, 21));
  painter.setBrush(QColor("#FF0000"));
  painter.drawEllipse(QRectF(10, 10, 13, 13));
  return image;
}

bool ensure_tray_icon_file(const QString& path) {
  if (QFileInfo::exists(path)) return true;
  // Written whole or not at all: a half-written file would be reused by every later run.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, "ico");
  return writer.write(draw_tray_icon()) && file.commit();
}

TrayIcon::TrayIcon(Callback on_settings, Callback on_quit)
    : _on_settings(std::move(on_settings)), _on_quit(std::move(on_quit)) {}

TrayIcon::~TrayIcon() { stop(); }

bool TrayIcon::start() {
  stop();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  try {
    _menu = std::make_unique<QMenu>();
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
