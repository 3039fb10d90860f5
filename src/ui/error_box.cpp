/*
 * Hands step to report_failure with a callback that puts the failure line in a modal box, which
 * blocks until the user dismisses it.
 */
#include "ui/error_box.h"

#include <QMessageBox>
#include <QString>

#include "util/report_failure.h"

namespace vexling {

bool report_failure_in_box(QWidget* parent, const char* title, std::string_view what,
                           const std::function<void()>& step) {
  return report_failure(what, step, [parent, title](const std::string& line) {
    QMessageBox::critical(parent, QString::fromUtf8(title), QString::fromStdString(line));
  });
}

}  // namespace vexling
