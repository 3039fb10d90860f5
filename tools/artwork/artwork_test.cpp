/*
 * Draws the level pictures and the icons afresh and checks them against fixed rules of size,
 * transparency, margin and colour, then against the stored copies. ArtworkTest writes the whole
 * picture set once for the suite and its tests read the files back, so saving and loading as PNG
 * is covered too, while the Icons tests call the drawing functions directly. Comparisons go
 * through pixel_differences, which takes its bounds from the first image, so both images must have
 * one size before it is called.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "artwork_writer.h"
#include "config.h"
#include "icon_writer.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::artwork {
namespace {

QString picture_name(const GrudgeLevel& row) {
  return QString::fromUtf8(row.image_name.data(), qsizetype(row.image_name.size()));
}

// Nothing may touch the border: a clipped flame or arm would show as a hard edge.
bool border_is_clear(const QImage& image, int band) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // With a band of 8 on a 512 px picture, 8 to 503 counts as inner on both axes; outside that
      // even a faintly visible pixel fails.
      const bool inner =
          x >= band && y >= band && x < image.width() - band && y < image.height() - band;
      if (!inner && qAlpha(image.pixel(x, y)) != 0) return false;
    }
  return true;
}

// Per pixel, the largest difference of a channel between a and b (images of one size).
std::vector<int> pixel_differences(const QImage& a, const QImage& b) {
  std::vector<int> out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      int worst = 0;
      for (const int d :
           {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
        worst = std::max(worst, std::abs(d));
      out.push_back(worst);
    }
  return out;
}

int max_channel_difference(const QImage& a, const QImage& b) {
  const std::vector<int> d = pixel_differences(a, b);
  // Images without pixels give 0, because max_element would return the end iterator, which must
  // not be read.
  return d.empty() ? 0 : *std::max_element(d.begin(), d.end());
}

// The share of pixels in which some channel differs by more than by.
double share_differing(const QImage& a, const QImage& b, int by) {
  const std::vector<int> d = pixel_differences(a, b);
  // The cast makes this a floating-point division: 600 differing pixels of 65536 give about 0.009,
  // where integers would give 0.
  return double(std::count_if(d.begin(), d.end(), [by](int v) { return v > by; })) / d.size();
}

class ArtworkTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so all tests share one set of files and must not
  // change them. The result is kept in _written for the tests to assert. The folder name is not
  // ASCII, so the writer and the reader must both cope with such a path.
  static void SetUpTestSuite() {
    _dir = new testing::TempDir();
    _out = QString::fromStdString(path_to_utf8(_dir->path() / path_from_utf8("抠图")));
    _written = write_pictures(_out);
  }
  static void TearDownTestSuite() { delete _dir; }

  static QImage written(const GrudgeLevel& row) {
    // An unreadable file gives a null image, which the tests have to catch.
    return QImage(QDir(_out).filePath(picture_name(row)));
  }

  static inline testing::TempDir* _dir = nullptr;
  static inline QString _out;
  static inline bool _written = false;
};

TEST_F(ArtworkTest, WritesOneSquareTransparentPicturePerLevelInTheLevelColour) {
  ASSERT_TRUE(_written);
  // The count fails on a stray file, and also when two levels share an image name, since the
  // second would overwrite the first.
  EXPECT_EQ(QDir(_out).entryList(QDir::Files).size(), qsizetype(GRUDGE_LEVELS.size()));
  for (const GrudgeLevel& row : GRUDGE_LEVELS) {
    SCOPED_TRACE(row.level);
    const QImage image = written(row);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(512, 512));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_TRUE(border_is_clear(image, 8));
    // A plain spot of the upper body, clear of face, marks and shine.
    const QColor body = image.pixelColor(300, 175);
    const QColor level(QString::fromUtf8(row.color.data(), qsizetype(row.color.size())));
    EXPECT_EQ(body.alpha(), 255);
    // Hue alone is compared, so the paint may be lighter or darker than the table's colour.
    EXPECT_NEAR(body.hslHue(), level.hslHue(), 8);
  }
}

TEST_F(ArtworkTest, CommittedPicturesMatchWhatTheProgramDraws) {
  ASSERT_TRUE(_written);
  const QDir committed(QString::fromUtf8(VEXLING_ASSET_PICTURES));
  for (const GrudgeLevel& row : GRUDGE_LEVELS) {
    SCOPED_TRACE(row.level);
    const QImage fresh = written(row).convertToFormat(QImage::Format_ARGB32);
    const QImage kept =
        QImage(committed.filePath(picture_name(row))).convertToFormat(QImage::Format_ARGB32);
    // A missing stored picture loads as a null image of size 0 x 0 and stops here, before the
    // pixel loop.
    ASSERT_EQ(kept.size(), fresh.size());
    // A little slack for anti-aliasing on another compiler; a changed drawing differs by far more.
    EXPECT_LE(max_channel_difference(kept, fresh), 3);
  }
}

QImage render_svg(const QByteArray& svg, int size) {
  QSvgRenderer renderer(svg);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  // Unreadable SVG data gives a null image for the caller to assert on.
  if (!renderer.isValid()) return {};
  QPainter p(&image);
  renderer.render(&p);
  p.end();
  // This is the format draw_icon returns, so the two can be compared value by value.
  return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray read_bytes(const QString& path) {
  QFile file(path);
  // A file that can't be opened gives no bytes, which render_svg then turns into a null image.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Icons, ShowTheCalmPetFramedAtEverySizeAndAsSvg) {
  const QColor calm(QString::fromUtf8(GRUDGE_LEVELS[0].color.data()));
  std::vector<std::pair<QString, QImage>> icons;
  for (const int size : ICON_SIZES) icons.emplace_back(QString::number(size), draw_icon(size));
  icons.emplace_back("svg", render_svg(draw_icon_svg(), 256));
  for (const auto& [name, icon] : icons) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width(), icon.height());
    // Corners clear, the body's colour in the middle, and the pet filling the frame: the
    // drawn part reaches close to every edge.
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(icon.width() - 1, icon.height() - 1)), 0);
    // A null rectangle united with a pixel becomes that pixel, so no start value is needed. Pixels
    // at most half opaque are left out, so a soft edge can't widen the result.
    QRect drawn;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x)
        if (qAlpha(icon.pixel(x, y)) > 128) drawn |= QRect(x, y, 1, 1);
    // Integer arithmetic rounds down: 13 of 16 pixels are enough, or 217 of 256.
    EXPECT_GE(std::max(drawn.width(), drawn.height()), icon.width() * 85 / 100);
    // At 48 px the sample lies at (27, 18). In smaller icons one pixel covers a wider patch of the
    // drawing, so its colour is not checked.
    if (icon.width() >= 48) {
      const QColor body = icon.pixelColor(icon.width() * 58 / 100, icon.height() * 38 / 100);
      EXPECT_EQ(body.alpha(), 255);
      EXPECT_NEAR(body.hslHue(), calm.hslHue(), 8);
    }
  }
  // The scalable icon is the same drawing as the PNGs: only edge pixels may differ much.
  EXPECT_LT(share_differing(render_svg(draw_icon_svg(), 256), draw_icon(256), 32), 0.01);
}

TEST(Icons, CommittedIconsMatchWhatTheProgramDraws) {
  const QDir committed(QString::fromUtf8(VEXLING_PACKAGED_ICONS));
  for (const int size : ICON_SIZES) {
    SCOPED_TRACE(size);
    const QImage kept =
        QImage(committed.filePath(QStringLiteral("%1x%1/apps/vexling.png").arg(size)))
            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(kept.size(), QSize(size, size));
    EXPECT_LE(max_channel_difference(kept, draw_icon(size)), 3);
  }
  const QImage kept_svg =
      render_svg(read_bytes(committed.filePath("scalable/apps/vexling.svg")), 256);
  // Catches both a missing and an unreadable stored SVG before the pixels are compared.
  ASSERT_FALSE(kept_svg.isNull());
  EXPECT_LE(max_channel_difference(kept_svg, render_svg(draw_icon_svg(), 256)), 3);
}

}  // namespace
}  // namespace vexling::artwork
