#include "ui/capture_chooser.h"

#include "util/report_failure.h"

#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/screen_fit.h"
#include "ui/screenshot.h"
#include "ui/styles.h"

namespace vexling {
namespace {

QPushButton* chooser_button(QWidget* parent, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setFont(to_qfont({"Microsoft YaHei", 10}));
  button->setStyleSheet(QStringLiteral("QPushButton { padding: 5px 10px; }"));
  // 15 characters wide, measured like a classic toolkit: by the width of "0".
  button->setMinimumWidth(15 * QFontMetrics(button->font()).horizontalAdvance(QChar('0')) + 20);
  return button;
}

}  // namespace

CaptureChooser::CaptureChooser(QWidget* main_window, ScreenshotManager& manager)
    : QWidget(main_window, Qt::Window | Qt::WindowStaysOnTopHint),
      _main_window(main_window),
      _manager(manager) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("截图选项"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(10);
  auto* full = chooser_button(this, QStringLiteral("📷 全屏截图"));
  auto* region = chooser_button(this, QStringLiteral("✂️ 区域截图"));
  auto* cancel = chooser_button(this, QStringLiteral("取消"));
  // A grab or write error is reported on stderr and the chooser stays open; it must not
  // escape into the toolkit, which does not handle exceptions.
  connect(full, &QPushButton::clicked, this, [this] {
    report_failure("full-screen capture failed", [this] { capture_fullscreen(); });
  });
  connect(region, &QPushButton::clicked, this,
          [this] { report_failure("region capture failed", [this] { capture_region(); }); });
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(full);
  layout->addWidget(region);
  layout->addWidget(cancel);

  // 200 x 120 is too small for three buttons with their margins: grow to fit, not resizable.
  const QSize hint = layout->sizeHint();
  setFixedSize(std::max(200, hint.width()), std::max(120, hint.height()));
  show_beside_pet(this, QPoint(100, 50));
}

void CaptureChooser::capture_fullscreen() {
  _save_and_report(_manager.capture_fullscreen(), QStringLiteral("全屏截图"));
}

void CaptureChooser::capture_region() {
  const auto image = _manager.capture_region(_main_window);
  if (image) _save_and_report(*image, QStringLiteral("区域截图"));
}

void CaptureChooser::_save_and_report(const QImage& image, const QString& what) {
  if (image.isNull()) return;
  const auto path = _manager.save_image(image, _main_window);
  if (!path) return;
  QMessageBox::information(this, QStringLiteral("截图成功"),
                           what + QStringLiteral("已保存到:\n") +
                               QDir::toNativeSeparators(QString::fromStdString(*path)));
}

}  // namespace vexling
