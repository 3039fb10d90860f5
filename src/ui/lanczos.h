#pragma once
// Lanczos-3 resampling over QImage, shared by the pet window and the share card.

#include <QImage>

namespace vexling {

// The source scaled to width x height with a separable Lanczos-3 filter (stretched by the
// scale factor when shrinking, so it also low-passes). Works in premultiplied alpha so that
// the colour of fully transparent pixels never bleeds into the edges. The result is in
// QImage::Format_RGBA8888_Premultiplied. Throws std::invalid_argument for a null source or a
// size below 1.
QImage lanczos3_resize(const QImage& source, int width, int height);

}  // namespace vexling
