#pragma once
// The virtual screen: the bounding rectangle of all monitors in physical (device) pixels, the
// pixels a screen grab delivers. x and y are negative when a monitor lies left of or above the
// primary one. Needs a QGuiApplication.

#include <QRect>

class QScreen;

namespace vexling::platform {

QRect virtual_screen();

// Where the screen lies in physical pixels. The toolkit keeps each screen's physical top-left
// corner as its logical one and divides only the size by the screen's device pixel ratio; the
// top-left corner is exact.
QRect device_geometry(const QScreen& screen);

// The union of every screen's device_geometry: the virtual screen as the toolkit sees it. Where
// a logical size was rounded (a fractional ratio) it can be one pixel off.
QRect screens_device_bounds();

}  // namespace vexling::platform
