/*
 * Draws the picture of each level in GRUDGE_LEVELS and saves it under that row's image name. It
 * stops at the first failure, so a false result can leave part of the set on disk.
 */
#include "artwork_writer.h"

#include <QDir>
#include <QImage>

#include "config.h"
#include "look.h"
#include "painting.h"

namespace vexling::artwork {

bool write_pictures(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
  const QDir dir(folder);
  for (const GrudgeLevel& row : GRUDGE_LEVELS) {
    const QString name = QString::fromUtf8(row.image_name.data(), qsizetype(row.image_name.size()));
    // Quality 0 asks the PNG writer for its strongest compression.
    if (!draw_pet(look_for_level(row.level)).save(dir.filePath(name), "PNG", 0)) return false;
  }
  return true;
}

}  // namespace vexling::artwork
