#pragma once
// The tags of the pet window's canvas items. Drawing, stacking, the hover logic and the
// reach check all find the items by these names.

#include <QString>

namespace vexling::canvas_tag {

inline const QString PET = QStringLiteral("pet");              // the disc without a picture
inline const QString PET_GLOW = QStringLiteral("pet_glow");    // the ring around the disc
inline const QString PET_IMAGE = QStringLiteral("pet_image");  // the level's picture
inline const QString SPEECH = QStringLiteral("speech");        // the chat glyph
inline const QString ICON_BAR = QStringLiteral("icon_bar");    // the icon glyphs
inline const QString ICON_HITBOX = QStringLiteral("icon_hitbox");
inline const QString GRUDGE_TEXT = QStringLiteral("grudge_text");

}  // namespace vexling::canvas_tag
