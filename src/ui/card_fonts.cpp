/*
 * Finds a font family by trying sources in a fixed order and builds the card's fonts from it.
 * locate() tries to register both font files before it chooses, then falls back step by step.
 * card_fonts() keeps the result in a static, so fonts installed later are not noticed.
 */
#include "ui/card_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

namespace vexling {
namespace {

struct Sizes {
  int title = 22, large = 18, medium = 14, small = 12, badge = 28, badge_label = 10, streak = 16;
};

QFont sized(const QString& family, int pixels) {
  QFont font = family.isEmpty() ? QGuiApplication::font() : QFont(family);
  font.setPixelSize(pixels);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// The family of a font file in one of the system's font folders, registered with the
// toolkit; nothing when the file is in none of them or cannot be loaded.
std::optional<QString> load_font_file(const QString& file_name) {
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
    const QString path = QDir(dir).filePath(file_name);
    if (!QFileInfo::exists(path)) continue;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    // A file that cannot be loaded gives id -1, and the search goes on to the next folder.
    if (id >= 0 && !families.isEmpty()) return families.front();
  }
  return std::nullopt;
}

CardFonts make_fonts(const QString& main, const QString& badge) {
  const Sizes s;
  // The order must match the fields of CardFonts; only the badge number uses the second family.
  return {sized(main, s.title), sized(main, s.large),  sized(main, s.medium),
          sized(main, s.small), sized(badge, s.badge), sized(main, s.badge_label),
          sized(main, s.streak)};
}

LocatedCardFonts locate() {
  const auto yahei = load_font_file(QStringLiteral("msyh.ttc"));
  const auto arial = load_font_file(QStringLiteral("arial.ttf"));
  if (yahei && arial) return {make_fonts(*yahei, *arial), CardFontSource::YaHeiAndArial};
  if (arial) return {make_fonts(*arial, *arial), CardFontSource::ArialOnly};
  const QString cjk = QStringLiteral("Noto Sans CJK SC");
  // Also reached when msyh.ttc was found without arial.ttf. The family is looked up first because
  // QFont silently substitutes a missing one.
  if (QFontDatabase::families().contains(cjk)) {
    return {make_fonts(cjk, cjk), CardFontSource::ChineseSystemFamily};
  }
  return {make_fonts(QString(), QString()), CardFontSource::ToolkitDefault};
}

}  // namespace

const LocatedCardFonts& card_fonts() {
  static const LocatedCardFonts fonts = locate();
  return fonts;
}

}  // namespace vexling
