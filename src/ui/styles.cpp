/*
 * Finds a colour by scanning a small table for its role name, and turns font specs into Qt fonts
 * with fallback families.
 */
#include "ui/styles.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace vexling {

std::string_view color_of(std::string_view role) {
  for (const auto& [name, color] : COLORS) {
    if (name == role) return color;
  }
  throw std::out_of_range("unknown colour role: " + std::string(role));
}

QFont to_qfont(const FontSpec& wanted) {
  QFont font;
  // The length goes along because a string_view need not end in a null.
  font.setFamilies({QString::fromUtf8(wanted.family.data(), qsizetype(wanted.family.size())),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
  font.setPointSize(wanted.point_size);
  font.setBold(wanted.bold);
  return font;
}

}  // namespace vexling
