#pragma once

#include <QString>

namespace vexling::artwork {

// Writes "BgSub_<level>%.png" for every level of the table into `folder` (created when
// missing). False when any file could not be written.
bool write_pictures(const QString& folder);

}  // namespace vexling::artwork
