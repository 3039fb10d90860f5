#pragma once
// The guard for an action the user asked for whose failure is shown to them: the line
// report_failure writes to standard error also fills an error box.

#include <functional>
#include <string_view>

class QWidget;

namespace vexling {

// Runs step; a failure's line "<what>: <reason>" goes to standard error and into an error box
// titled title over parent. True when step ran through.
bool report_failure_in_box(QWidget* parent, const char* title, std::string_view what,
                           const std::function<void()>& step);

}  // namespace vexling
