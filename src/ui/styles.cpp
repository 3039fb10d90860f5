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

QFont to_qfont(const FontSpec& spec) {
  QFont font;
  font.setFamilies({QString::fromUtf8(spec.family.data(), qsizetype(spec.family.size())),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
  font.setPointSize(spec.point_size);
  font.setBold(spec.bold);
  return font;
}

}  // namespace vexling
