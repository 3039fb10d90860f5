/*
 * Checks an image resizer that filters with a Lanczos kernel, first against exact numbers and then
 * through properties that must hold for any correct filter. Single-row grey images isolate the
 * horizontal filtering, and larger patterns bring in both directions, alpha and the pixel formats.
 * The two helpers turn number lists into such rows and read the result back as numbers.
 */
#include "ui/lanczos.h"

#include <gtest/gtest.h>

#include <QColor>
#include <stdexcept>
#include <vector>

namespace vexling {
namespace {

// Equal channels and full opacity mean the red channel alone describes the result.
QImage grey_row(const std::vector<int>& values) {
  QImage image(int(values.size()), 1, QImage::Format_RGBA8888);
  for (int x = 0; x < int(values.size()); ++x) {
    image.setPixelColor(x, 0, QColor(values[x], values[x], values[x]));
  }
  return image;
}

std::vector<int> red_channel(const QImage& image) {
  std::vector<int> red;
  for (int x = 0; x < image.width(); ++x) red.push_back(image.pixelColor(x, 0).red());
  return red;
}

// Expected values worked out by hand from the kernel sinc(x)·sinc(x/3), sample centres at
// (x + 0.5)·scale, the kernel widened by the scale when shrinking, the window clipped at the
// image edge and the weights normalised.
TEST(Lanczos3, MatchesKernelValuesWhenShrinkingAndEnlarging) {
  // The scale is 2, so output 2 is centred at 5.0, half a sample from the spike's centre at 5.5,
  // and gets the largest value, 167. Output 1 falls to 90, below the background of 100, because
  // the kernel has negative lobes.
  std::vector<int> impulse(12, 100);
  impulse[5] = 250;
  EXPECT_EQ(red_channel(lanczos3_resize(grey_row(impulse), 6, 1)),
            (std::vector<int>{102, 90, 167, 120, 95, 101}));
  // When enlarging, the kernel keeps its width. The same lobes push the first pixel to 25, under
  // the darkest input of 50.
  EXPECT_EQ(red_channel(lanczos3_resize(grey_row({50, 200, 50, 50}), 8, 1)),
            (std::vector<int>{25, 87, 176, 189, 92, 31, 41, 56}));
}

TEST(Lanczos3, SameSizeIsExactAndFlatColourStaysFlat) {
  QImage pattern(7, 5, QImage::Format_RGBA8888);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x)
      pattern.setPixelColor(x, y, QColor(x * 36, y * 60, 255 - x * y * 7));
  }
  // Images in different formats do not compare equal, so the result is converted first.
  EXPECT_EQ(lanczos3_resize(pattern, 7, 5).convertToFormat(QImage::Format_RGBA8888), pattern);

  QImage flat(40, 30, QImage::Format_RGBA8888);
  flat.fill(QColor(10, 120, 230));
  // Covers shrinking, the same size, enlarging and a single pixel. Normalised weights must
  // reproduce a constant exactly, including where the window is clipped.
  for (const QSize target : {QSize(13, 7), QSize(40, 30), QSize(97, 61), QSize(1, 1)}) {
    const QImage out = lanczos3_resize(flat, target.width(), target.height());
    ASSERT_EQ(out.size(), target);
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) {
        ASSERT_EQ(out.pixelColor(x, y), QColor(10, 120, 230)) << x << "," << y;
      }
    }
  }
}

TEST(Lanczos3, ShrinkingFiltersFineDetailInsteadOfSamplingIt) {
  QImage stripes(64, 4, QImage::Format_RGBA8888);
  for (int x = 0; x < 64; ++x) {
    for (int y = 0; y < 4; ++y) stripes.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
  }
  const QImage out = lanczos3_resize(stripes, 16, 1);
  // Picking one column in four would give pure black or pure white; averaging gives about 128. The
  // two outputs at either end are skipped because clipping there unbalances the stripes.
  for (int x = 2; x < 14; ++x) EXPECT_NEAR(out.pixelColor(x, 0).red(), 128, 3) << x;
}

TEST(Lanczos3, TransparentPixelsLendNoColourToTheirNeighbours) {
  // Left half: red but fully transparent; right half: opaque blue.
  QImage image(20, 6, QImage::Format_RGBA8888);
  for (int x = 0; x < 20; ++x) {
    for (int y = 0; y < 6; ++y)
      image.setPixelColor(x, y, x < 10 ? QColor(255, 0, 0, 0) : QColor(Qt::blue));
  }
  const QImage out = lanczos3_resize(image, 7, 3).convertToFormat(QImage::Format_RGBA8888);
  for (int x = 0; x < 7; ++x) {
    const QColor c = out.pixelColor(x, 1);
    EXPECT_EQ(c.red(), 0) << x;
    // At low alpha, 8-bit rounding leaves the recovered colour too coarse to judge.
    if (c.alpha() > 64) {
      EXPECT_GT(c.blue(), 200) << x;
    }
  }
  // The scale is 20/7, so this pixel is centred at 1.43 and its window reaches 8.57 further, to
  // 10.0. That stops short of the first opaque sample, centred at 10.5; the last pixel mirrors
  // this.
  EXPECT_EQ(out.pixelColor(0, 1).alpha(), 0);
  EXPECT_EQ(out.pixelColor(6, 1).alpha(), 255);
}

TEST(Lanczos3, EveryPixelFormatGivesTheSameResult) {
  // Semi-transparent colours, where premultiplying while reading could go astray.
  QImage pattern(23, 17, QImage::Format_RGBA8888);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 23; ++x)
      pattern.setPixelColor(x, y,
                            QColor(x * 11, 255 - y * 15, (x * y) % 256, (x * 29 + y * 7) % 256));
  }
  // Shrinks across and enlarges down, so one comparison covers both paths.
  const QImage expected = lanczos3_resize(pattern, 9, 31);
  for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGBA8888_Premultiplied}) {
    EXPECT_EQ(lanczos3_resize(pattern.convertToFormat(format), 9, 31), expected) << format;
  }
}

TEST(Lanczos3, RejectsNullImagesAndEmptyTargets) {
  EXPECT_THROW(lanczos3_resize(QImage(), 5, 5), std::invalid_argument);
  // The source is valid here, so the target size alone must cause the exception.
  EXPECT_THROW(lanczos3_resize(grey_row({1, 2}), 0, 1), std::invalid_argument);
  EXPECT_THROW(lanczos3_resize(grey_row({1, 2}), 2, -1), std::invalid_argument);
}

}  // namespace
}  // namespace vexling
