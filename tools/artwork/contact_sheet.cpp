/*
 * Loads the saved level pictures from a folder and pastes them into one sheet, with a column per
 * level and a row per background and height. A picture that can't be loaded ends the work before
 * anything is drawn or saved.
 */
#include "contact_sheet.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <vector>

#include "config.h"

namespace vexling::artwork {

namespace {

constexpr int CELL = 170;

struct Row {
  QColor background;
  bool display_size;  // level size + 20 high, else `height`
  int height;
};

}  // namespace

bool write_contact_sheet(const QString& folder, const QString& sheet_path) {
  const QDir dir(folder);
  std::vector<QImage> pictures;
  for (const GrudgeLevel& row : GRUDGE_LEVELS) {
    QImage image(
        dir.filePath(QString::fromUtf8(row.image_name.data(), qsizetype(row.image_name.size()))));
    if (image.isNull()) return false;
    pictures.push_back(image);
  }
  const QColor key(
      QString::fromUtf8(TRANSPARENT_COLOR.data(), qsizetype(TRANSPARENT_COLOR.size())));
  const std::vector<Row> rows{{QColor(0xFA, 0xFA, 0xF5), false, 160},
                              {QColor(0x1E, 0x1E, 0x1E), false, 160},
                              {key, true, 0},
                              {QColor(0x1E, 0x1E, 0x1E), false, 80}};
  // Eleven pictures and four rows make 1870 x 680 pixels. The new image is uninitialised, but the
  // row backgrounds below cover all of it.
  QImage sheet(CELL * int(pictures.size()), CELL * int(rows.size()), QImage::Format_RGB32);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    p.fillRect(0, CELL * int(r), sheet.width(), CELL, rows[r].background);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      // Pictures were loaded in table order, so index i is also the row of its level. A height
      // above CELL would spill into the neighbouring rows.
      const int h = rows[r].display_size ? GRUDGE_LEVELS[i].size + 20 : rows[r].height;
      const QImage small = pictures[i].scaledToHeight(h, Qt::SmoothTransformation);
      // Centres the picture in its cell: 160 px in a cell of 170 leaves 5 px on either side.
      p.drawImage(CELL * int(i) + (CELL - small.width()) / 2, CELL * int(r) + (CELL - h) / 2,
                  small);
    }
  }
  p.end();
  return sheet.save(sheet_path);
}

}  // namespace vexling::artwork
