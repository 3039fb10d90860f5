/*
 * Lays out the borderless dialogs and ties closing them to a button, the Escape key and a tracked
 * pointer. A caller sizes its window, has build_dialog_frame fill it, adds rows to the returned
 * column, calls bind_escape once those rows exist, and then present. Nothing is stored between
 * calls: the close action arrives as a callback, which can use dispose as its body. Widgets and
 * the key filter belong to the window through Qt parents, so deleting the window frees them too.
 */
#include "ui/dialog_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config.h"
#include "ui/styles.h"
#include "util/utf8.h"

namespace vexling {
namespace {

class EscapeKey final : public QObject {
 public:
  EscapeKey(QObject* parent, std::function<void()> on_escape)
      : QObject(parent), _on_escape(std::move(on_escape)) {}

  // Returning true swallows the key press; an Escape that a child ignores would otherwise travel
  // up to its parent, whose own filter would run the callback again.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    _on_escape();
    return true;
  }

 private:
  std::function<void()> _on_escape;
};

}  // namespace

QString qstr(std::string_view utf8_text) {
  return QString::fromStdString(utf8::sanitize(utf8_text));
}

QLabel* dialog_label(QWidget* parent, const QString& text, const QFont& font,
                     std::string_view color) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  // Ignored keeps the text width out of the layout, so a long line is clipped instead of demanding
  // room.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  label->setStyleSheet(QString("color: %1; background: %2;").arg(qstr(color), qstr(DIALOG_BG)));
  return label;
}

DialogFrame build_dialog_frame(QWidget* window, const QString& title, const QFont& title_font,
                               const std::function<void()>& on_close) {
  // Freezes the size the window has now, so it must be set before this call.
  window->setFixedSize(window->size());
  auto* border = new QWidget(window);
  border->setObjectName("border");
  border->setStyleSheet(QString("#border { background: %1; }").arg(qstr(DIALOG_BG)));
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(border);

  auto* column = new QVBoxLayout(border);
  column->setContentsMargins(2 + 10, 2 + 8, 2 + 10, 2 + 8);
  column->setSpacing(0);

  auto* header = new QHBoxLayout();
  QLabel* title_label = dialog_label(border, title, title_font, ACCENT_COLOR);
  auto* close = new QPushButton(QStringLiteral("✕"), border);
  close->setObjectName("close");
  close->setFont(to_qfont({"Arial", 10}));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QString("QPushButton { color: #888888; background: %1; border: none; }"
                               "QPushButton:pressed { background: %1; }")
                           .arg(qstr(DIALOG_BG)));
  QObject::connect(close, &QPushButton::clicked, on_close);
  header->addWidget(title_label, 1);
  header->addWidget(close);
  column->addLayout(header);
  return {border, column, title_label};
}

void present(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
  window->setFocus();
}

void dispose(QPointer<QWidget>& window) {
  if (window.isNull()) return;
  window->hide();
  // Deletion waits for the event loop, so a click handler or key filter inside this window can
  // still return; clearing the pointer at once lets the owner open a successor meanwhile.
  window->deleteLater();
  window = nullptr;
}

void bind_escape(QWidget* window, const std::function<void()>& on_escape) {
  auto* keys = new EscapeKey(window, on_escape);
  window->installEventFilter(keys);
  for (auto* child : window->findChildren<QWidget*>()) child->installEventFilter(keys);
}

}  // namespace vexling
