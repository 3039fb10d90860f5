#pragma once

#include <QString>

namespace vexling::artwork {

// All eleven pictures of `folder` side by side, for looking them over: large on a light and
// on a dark background, then at the heights the pet window shows them (level size + 20) on
// the window's key colour, then 80 px high on dark.
bool write_contact_sheet(const QString& folder, const QString& sheet_path);

}  // namespace vexling::artwork
