/*
 * Turns the level-0 pet into the application's icons. icon_frame draws the picture and measures
 * its visible part, and draw_icon and draw_icon_svg paint the same pet through that frame, as
 * pixels or as vectors. write_icons saves the PNG sizes first and the SVG last, and a failure on
 * the way leaves the earlier files in place.
 */
#include "icon_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QSvgGenerator>

#include "look.h"
#include "painting.h"

namespace vexling::artwork {

QRect icon_frame() {
  // The drawn part of the level-0 picture, as a square with a small margin round it.
  const QImage picture = draw_pet(look_for_level(0));
  QRect drawn;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) != 0) drawn |= QRect(x, y, 1, 1);
  // The longer side decides, so nothing is cut; a drawing of 380 x 400 gives a square of 416,
  // about 8 clear on each long end.
  const int side = std::max(drawn.width(), drawn.height()) + 16;
  QRect frame(0, 0, side, side);
  frame.moveCenter(drawn.center());
  return frame;
}

QImage draw_icon(int size) {
  const QRect frame = icon_frame();
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // Painter transforms act on points in reverse order: the frame's corner moves to the origin
  // first, then the scale fits the frame to the icon.
  p.scale(double(size) / frame.width(), double(size) / frame.height());
  p.translate(-frame.topLeft());
  paint_pet(p, look_for_level(0));
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray draw_icon_svg() {
  QByteArray svg;
  QBuffer buffer(&svg);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setTitle(QStringLiteral("Vexling"));
  generator.setDescription(QStringLiteral("The Vexling pet, calm"));
  const QRect frame = icon_frame();
  generator.setSize(frame.size());
  // The view box is in canvas units, so the pet is painted without any transform here.
  generator.setViewBox(frame);
  QPainter p(&generator);
  // The drawing has no text, but every group states a font: give it a valid size.
  QFont font = p.font();
  font.setPointSize(12);
  p.setFont(font);
  paint_pet(p, look_for_level(0));
  // The generator finishes the document when painting ends, so svg must not be returned earlier.
  p.end();
  return svg;
}

namespace {

bool write_file(const QString& path, const QByteArray& content) {
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QFile file(path);
  // A short write counts as failure, and the flush brings out errors that buffering would hide.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(content) == content.size() && file.flush();
}

}  // namespace

bool write_icons(const QString& folder) {
  const QDir dir(folder);
  for (const int size : ICON_SIZES) {
    const QString path = dir.filePath(QStringLiteral("%1x%1/apps/vexling.png").arg(size));
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    // Quality 0 asks the PNG writer for its strongest compression.
    if (!draw_icon(size).save(path, "PNG", 0)) return false;
  }
  return write_file(dir.filePath(QStringLiteral("scalable/apps/vexling.svg")), draw_icon_svg());
}

}  // namespace vexling::artwork
