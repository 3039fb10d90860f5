#pragma once
// A known picture on screen for capture tests: a colour unique to every physical pixel, shown
// by a frameless window painted in physical pixels whatever the device pixel ratio. Needs Qt
// Widgets (header only).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace vexling::testing {

// The colour the pattern shows at physical screen point (x, y), up to 4096 x 4096.
inline QRgb pattern(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8)); }

// Pixels of image that differ from the pattern at physical screen offset origin.
inline int mismatches(const QImage& image, QPoint origin) {
  int wrong = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) != (pattern(origin.x() + x, origin.y() + y) & 0xFFFFFF)) {
        ++wrong;
      }
    }
  }
  return wrong;
}

// Shows the pattern over the physical rectangle (0, 0) to size from the top-left screen
// corner (0, 0), about which logical pixels scale.
class PatternWindow : public QWidget {
 public:
  PatternWindow(QSize size, Qt::WindowFlags flags)
      : QWidget(nullptr, Qt::FramelessWindowHint | flags), _image(size, QImage::Format_RGB32) {
    for (int y = 0; y < _image.height(); ++y) {
      for (int x = 0; x < _image.width(); ++x) _image.setPixel(x, y, pattern(x, y));
    }
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    setGeometry(0, 0, static_cast<int>(std::ceil(size.width() / ratio)),
                static_cast<int>(std::ceil(size.height() / ratio)));
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);  // one pattern pixel per screen pixel
    painter.drawImage(0, 0, _image);
  }

 private:
  QImage _image;
};

}  // namespace vexling::testing
