#pragma once
// The application icon: the level-0 pet, framed tightly, as PNGs of the hicolor icon theme's
// sizes and as one scalable SVG, all painted from the same drawing as the pictures.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <array>

namespace vexling::artwork {

inline constexpr std::array<int, 9> ICON_SIZES{16, 22, 24, 32, 48, 64, 128, 256, 512};

// The square of the picture canvas that the icon shows.
QRect icon_frame();
QImage draw_icon(int size);
QByteArray draw_icon_svg();

// Writes <folder>/<N>x<N>/apps/vexling.png for each of ICON_SIZES and
// <folder>/scalable/apps/vexling.svg (folders created when missing). False when any file
// could not be written.
bool write_icons(const QString& folder);

}  // namespace vexling::artwork
