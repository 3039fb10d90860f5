/*
 * Checks the tray icon's file and how the tray object behaves on a desktop that has no tray. The
 * file tests redirect the temporary folder through the environment, ask tray_icon_path() where the
 * icon belongs and let ensure_tray_icon_file() create it, reuse it or report failure. The
 * remaining test starts and stops a TrayIcon while a message handler records what Qt prints.
 */
#include "ui/tray_icon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSystemTrayIcon>
#include <filesystem>

#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling {
namespace {

// The temporary folder is $TMPDIR on POSIX, %TMP% (then %TEMP%) on Windows: all point at a
// private folder, so no case sees a file another case or program left in the real one.
class TrayIconFileTest : public ::testing::Test {
 protected:
  // Must stay the first member: the guards below are initialised from its path, and members are
  // destroyed in reverse, so the folder outlives them.
  testing::TempDir _tmp;
  testing::ScopedEnv _tmpdir{"TMPDIR", path_to_utf8(_tmp.path())};
  testing::ScopedEnv _tmp_env{"TMP", path_to_utf8(_tmp.path())};
  testing::ScopedEnv _temp_env{"TEMP", path_to_utf8(_tmp.path())};
};

TEST_F(TrayIconFileTest, IsDrawnAsARedDiscWithARimAndACentreInTheTemporaryFolder) {
  const QString path = tray_icon_path();
  EXPECT_EQ(QFileInfo(path).absolutePath(),
            QFileInfo(QString::fromStdString(path_to_utf8(_tmp.path()))).absoluteFilePath());
  EXPECT_EQ(QFileInfo(path).fileName(), "vexling.ico");
  ASSERT_TRUE(ensure_tray_icon_file(path));
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), "ico");
  const QImage icon = reader.read().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  struct Case {
    int x, y;
    QColor color;
  };
  const QColor clear(0, 0, 0, 0), rim("#FF0000"), fill("#FF6B6B"), centre("#FF0000");
  // On row 16 the disc reaches 12 px either side of x 16, from 4 to 28. The rim takes two pixels
  // at each end (4, 5 and 27, 28), the fill follows from 6 and up to 26, and the centre covers 10
  // to 22.
  const Case cases[] = {
      {0, 0, clear},  {31, 31, clear}, {5, 5, clear},  // corners outside the disc
      {3, 16, clear}, {4, 16, rim},    {5, 16, rim},     {6, 16, fill},    {29, 16, clear},
      {28, 16, rim},  {27, 16, rim},   {26, 16, fill},   {16, 3, clear},   {16, 4, rim},
      {16, 28, rim},  {16, 29, clear}, {9, 16, fill},    {10, 16, centre}, {22, 16, centre},
      {23, 16, fill}, {16, 9, fill},   {16, 16, centre}, {16, 23, fill},   {8, 8, rim},
      {9, 9, fill},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icon.pixelColor(c.x, c.y), c.color)
        << "(" << c.x << ", " << c.y << ") "
        << icon.pixelColor(c.x, c.y).name(QColor::HexArgb).toStdString();
  }
  // Going through the ico format must not change a single pixel, alpha included.
  EXPECT_EQ(icon, draw_tray_icon());
}

TEST_F(TrayIconFileTest, AnExistingFileIsReusedUntouched) {
  const QString path = tray_icon_path();
  // Size and colour both differ from the drawn icon, so a redraw would show in the bytes.
  QImage other(16, 16, QImage::Format_ARGB32);
  other.fill(QColor("#0000FF"));
  ASSERT_TRUE(QImageWriter(path, "ico").write(other));
  const std::filesystem::path file = path_from_utf8(path.toStdString());
  // Dated a day back, so that even a rewrite with identical bytes would be noticed by its new
  // time.
  std::filesystem::last_write_time(
      file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  // As stored: MinGW's libstdc++ sets the time in whole seconds.
  const auto old_time = std::filesystem::last_write_time(file);
  QFile before(path);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();

  EXPECT_TRUE(ensure_tray_icon_file(path));
  EXPECT_EQ(std::filesystem::last_write_time(file), old_time);
  QFile after(path);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(TrayIconFileTest, AFolderThatCannotHoldTheFileGivesNoFile) {
  const QString path =
      QString::fromStdString(path_to_utf8(_tmp.path() / "missing" / "vexling.ico"));
  EXPECT_FALSE(ensure_tray_icon_file(path));
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(TrayIcon, WithoutATrayOnTheDesktopThereIsNoTrayAndNoMessage) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // the offscreen platform has none
  // Qt takes a plain function pointer, so the lambda cannot capture and the list has to be static.
  // It is cleared first because it outlives a single run of the test.
  static QStringList messages;
  messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
  int calls = 0;
  TrayIcon tray([&] { ++calls; }, [&] { ++calls; });
  EXPECT_FALSE(tray.start());
  // The earlier handler goes back before the checks, so it is in place again however they turn
  // out.
  qInstallMessageHandler(previous);
  EXPECT_FALSE(tray.is_running());
  EXPECT_EQ(tray.tray(), nullptr);
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  tray.stop();  // harmless without a tray
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vexling
