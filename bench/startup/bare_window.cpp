// The least a Qt 6 program does to show the pet's window: one frameless 212 x 190 window,
// ended right after its first paint.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
 public:
  BareWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setFixedSize(212, 190);
    move(800, 400);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    if (!_painted) {
      _painted = true;
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
  }

 private:
  bool _painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.show();
  return QApplication::exec();
}
