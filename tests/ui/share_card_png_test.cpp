#include "ui/card_png.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "support/temp_dir.h"
#include "support/write_conditions.h"
#include "ui/card_fonts.h"
#include "ui/share_card.h"

namespace vexling {
namespace {

using ::testing::HasSubstr;

QImage read_back(const std::filesystem::path& file) {
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGBA8888);
}

// Every byte value, in no pattern that compresses.
QImage noise(QSize size, quint32 seed) {
  QImage image(size, QImage::Format_RGBA8888);
  QRandomGenerator random(seed);
  for (int y = 0; y < image.height(); ++y) {
    auto* px = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) px[x] = random.generate();
  }
  return image;
}

// A card-like picture, translucent edges included, must come back from another PNG reader
// with exactly its pixels (straight alpha, not premultiplied).
TEST(CardPng, AnotherReaderGetsExactlyThePixels) {
  testing::TempDir dir;
  ShareCardContent content;
  content.level = 70;
  content.label = "快要爆炸";
  content.text = "周报月报季度总结年终述职";
  content.username = "打工人";
  const QImage card = render_share_card(content, card_fonts().fonts);

  for (const QImage& image : {card, noise({37, 5}, 7)}) {
    const auto file = dir.path() / "out.png";
    write_card_png(image, file);
    const QImage back = read_back(file);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), image.size());
    EXPECT_TRUE(back == image);
  }
}

TEST(CardPng, ReplacesAnExistingFileAndReportsAFailedWrite) {
  testing::TempDir dir;
  QImage flat(480, 640, QImage::Format_RGBA8888);
  flat.fill(QColor(255, 253, 240, 200));

  const auto file = dir.path() / "card.png";
  const auto fresh = dir.path() / "fresh.png";
  write_card_png(noise({480, 640}, 3), file);
  write_card_png(flat, file);
  write_card_png(flat, fresh);
  EXPECT_EQ(std::filesystem::file_size(file), std::filesystem::file_size(fresh));  // no old tail
  EXPECT_TRUE(read_back(file) == flat);

  EXPECT_THROW(write_card_png(flat, dir.path()), std::runtime_error);  // a folder
  EXPECT_THROW(write_card_png(flat, dir.path() / "missing" / "card.png"), std::runtime_error);

  // A disk that fills up mid-card (on Windows: a program holding the card) leaves the old card
  // whole and no part of the new one.
  try {
#ifdef _WIN32
    const testing::HeldOpen held(file);
#else
    const testing::FileSizeLimit limit(64 * 1024);
#endif
    write_card_png(noise({480, 640}, 4), file);
    ADD_FAILURE() << "a card was written where it could not be";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(), HasSubstr(file.string()));
#ifdef _WIN32
    EXPECT_TRUE(testing::HeldOpen::explains(e.what())) << e.what();
#else
    EXPECT_THAT(e.what(), HasSubstr(std::make_error_code(std::errc::file_too_large).message()));
#endif
  }
  EXPECT_TRUE(read_back(file) == flat);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace vexling
