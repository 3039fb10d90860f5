// The help lines: the dialog the menus and a click on a crisis bubble open.
#include "app/vexling_app.h"
#include "ui/help_line_dialog.h"

namespace vexling {

void VexlingApp::_show_help_lines() { _help_line_dialog->show(); }

}  // namespace vexling
