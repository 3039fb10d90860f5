/*
 * Checks how ScreenshotManager names, places and encodes the pictures it writes, and how a mouse
 * drag over the screen becomes an image. The fixture pairs the manager with a fixed clock and a
 * temporary data folder, so file names and the default folder can be predicted exactly. The save
 * dialog and the region overlay block their caller, so the code that answers them is queued before
 * the blocking call is made. The region tests reuse the same fixture and play pointer and key
 * events on the live overlay.
 */
#include "ui/screenshot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fstream>
#include <functional>

#include "support/temp_dir.h"
#include "ui/modal_support.h"
#include "ui/region_overlay.h"
#include "ui/ui_test_support.h"
#include "util/paths.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;
using namespace vexling::testing;

// File names built from this time contain 20240501_123456: the 789 milliseconds do not appear, so
// two cards of one second compete for the same name.
const LocalDateTime NOON{2024, 5, 1, 12, 34, 56, 789};

// Judges a file by its first eight bytes, not its extension. A missing or shorter file leaves
// zeros in the buffer and compares unequal.
bool is_png(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  return std::string(magic, 8) == "\x89PNG\r\n\x1a\n";
}

class ScreenshotManagerTest : public ::testing::Test {
 protected:
  // Members are constructed in this order: the data folder has to be in place, and the clock has
  // to exist, before the manager is built from them.
  TempDataDir _data;
  FixedClock _clock{NOON};
  ScreenshotManager _manager{_clock};
  fs::path default_dir() const { return _data.path() / "screenshots"; }
};

TEST_F(ScreenshotManagerTest, WritesTheCardIntoTheDefaultFolderUnderItsLevelAndTime) {
  // Nothing has been captured yet, so the folder must come from constructing the manager.
  EXPECT_TRUE(fs::is_directory(default_dir()));
  // Two levels within the same second give two unnumbered names, because the level is part of the
  // name: vexling_50%_20240501_123456.png, then the same with 55%.
  for (const int level : {50, 55}) {
    const std::string path = _manager.capture_pet(nullptr, level, "相当生气", "烦死了", 3);
    const std::string name = "vexling_" + std::to_string(level) + "%_20240501_123456.png";
    EXPECT_EQ(path, path_to_utf8(default_dir() / name));
    const QImage card(QString::fromStdString(path));
    EXPECT_EQ(card.size(), QSize(480, 640));
    EXPECT_TRUE(card.hasAlphaChannel());
    // The corner lies outside the drawn card and must stay fully transparent in the file.
    EXPECT_EQ(card.pixelColor(0, 0).alpha(), 0);
  }
}

// The first card has no number and the next would be _2. With _3 taken by a folder, the one after
// that has to be _4.
TEST_F(ScreenshotManagerTest, CardsOfTheSameSecondGetNumberedNamesAndNoneIsReplaced) {
  const std::string first = _manager.capture_pet(nullptr, 50, "相当生气", "第一条");
  // Measured before the later captures, so an overwrite that changes the length shows up below.
  const auto first_size = fs::file_size(path_from_utf8(first));
  // A folder may hold a name from elsewhere: it is skipped like a card.
  fs::create_directories(default_dir() / "vexling_50%_20240501_123456_3.png");
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) {
    names.push_back(fs::path(path_from_utf8(_manager.capture_pet(nullptr, 50, "相当生气", "")))
                        .filename()
                        .string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"vexling_50%_20240501_123456_2.png",
                                             "vexling_50%_20240501_123456_4.png"}));
  EXPECT_EQ(fs::file_size(path_from_utf8(first)), first_size);
  EXPECT_FALSE(QImage(QString::fromStdString(first)).isNull());
  // Three cards plus the folder planted above; a leftover temporary file would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(default_dir()), fs::directory_iterator()), 4);
}

// The chosen folder is looked at again on each use, so deleting it while the program runs
// redirects later cards instead of losing them.
TEST_F(ScreenshotManagerTest, SaveFolderFallsBackToTheDefaultWhenTheChoiceIsGone) {
  TempDir elsewhere;
  // Neither level exists yet, and the non-ASCII name has to survive the conversion to UTF-8 and
  // back.
  const fs::path chosen = elsewhere.path() / "我的合影" / "cards";
  _manager.set_save_dir(path_to_utf8(chosen));
  EXPECT_TRUE(fs::is_directory(chosen));  // created with its parents
  EXPECT_EQ(_manager._get_save_dir(), path_to_utf8(chosen));
  _manager.set_save_dir("");  // ignored: keeps the choice
  EXPECT_EQ(fs::path(path_from_utf8(_manager.capture_pet(nullptr, 0, "平静", ""))).parent_path(),
            chosen);

  // The manager is not told about this removal; it has to notice by itself on the next call.
  fs::remove_all(chosen);
  EXPECT_EQ(_manager._get_save_dir(), path_to_utf8(default_dir()));
  const fs::path card = path_from_utf8(_manager.capture_pet(nullptr, 0, "平静", ""));
  EXPECT_EQ(card.parent_path(), default_dir());
  EXPECT_TRUE(fs::exists(card));

  // The default folder removed while running is made again rather than failing the card.
  fs::remove_all(default_dir());
  EXPECT_TRUE(fs::exists(path_from_utf8(_manager.capture_pet(nullptr, 0, "平静", ""))));
}

TEST_F(ScreenshotManagerTest, ACardInTheDefaultFolderIsOwnerOnlyOneInAChosenFolderKeepsTheUmask) {
  TempDir elsewhere;
  // With a mask of 0 the system strips no permission bits, so any restriction seen below was asked
  // for by the code. The mask belongs to the whole process and is put back before the checks.
  const mode_t old_mask = ::umask(0);
  const fs::path kept = path_from_utf8(_manager.capture_pet(nullptr, 0, "平静", ""));
  _manager.set_save_dir(path_to_utf8(elsewhere.path()));
  const fs::path chosen = path_from_utf8(_manager.capture_pet(nullptr, 10, "平静", ""));
  ::umask(old_mask);
  EXPECT_EQ(kept.parent_path(), default_dir());
  EXPECT_EQ(chosen.parent_path(), elsewhere.path());
  EXPECT_TRUE(is_png(kept));
  EXPECT_TRUE(is_png(chosen));
#ifdef _WIN32
  // Placed after the folder and signature checks, so those still run on Windows.
  GTEST_SKIP() << "Windows files have no POSIX modes to check (only a read-only flag)";
#endif
  // Masking with perms::all keeps the nine read, write and execute bits and drops set-id and
  // sticky bits, which a parent folder could pass on.
  const auto modes = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  EXPECT_EQ(modes(default_dir()), fs::perms::owner_all);
  EXPECT_EQ(modes(kept), fs::perms::owner_read | fs::perms::owner_write);
  // This is 0666, the full mode of an ordinary new file under a zero mask, against 0600 for the
  // card in the default folder.
  EXPECT_EQ(modes(chosen), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read |
                               fs::perms::others_write);
}

TEST_F(ScreenshotManagerTest, AWriteFailureIsReportedNotReturnedAsAPath) {
  // A folder no file can be made in, even by the superuser.
  if (!fs::is_directory("/proc")) GTEST_SKIP() << "no /proc here";
  // /proc is an existing folder, so the manager does not fall back to the default and the failure
  // comes from the write itself.
  _manager.set_save_dir("/proc");
  EXPECT_THROW(_manager.capture_pet(nullptr, 50, "相当生气", ""), std::runtime_error);
}

TEST_F(ScreenshotManagerTest, SaveDialogOffersTheDefaultNameAndFolderAndWritesPng) {
  TempDir elsewhere;
  _manager.set_save_dir(path_to_utf8(elsewhere.path()));  // not used by the save dialog
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  // The .jpg extension is deliberate: the checks below expect PNG content under exactly this name.
  const fs::path target = elsewhere.path() / "shot.jpg";

  QString offered_dir, offered_name, title;
  // Registered before save_image, which does not return until the dialog closes. The captured
  // locals are still alive when the callback runs.
  on_next_modal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    offered_dir = dialog->directory().absolutePath();
    // Read before a name is typed, so this is the manager's own suggestion.
    offered_name = dialog->selectedFiles().value(0);
    type_file_name(dialog, QString::fromStdString(target.string()));
    // QFileDialog declares accept as protected while QDialog has it public. The call is virtual,
    // so the cast still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
  });
  const auto saved = _manager.save_image(image);
  EXPECT_EQ(title, QStringLiteral("保存截图"));
  // The dialog spells its folder the toolkit's way ('/'); the saved path is the system's.
  EXPECT_EQ(QDir::toNativeSeparators(offered_dir).toStdString(),
            fs::canonical(default_dir()).string());
  EXPECT_TRUE(offered_name.endsWith("/screenshot_20240501_123456.png"))
      << offered_name.toStdString();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, target.string());
  EXPECT_TRUE(is_png(target));  // PNG whatever the extension
  EXPECT_EQ(QImage(QString::fromStdString(*saved)).pixelColor(5, 5), QColor(1, 2, 3));

  // Cancelling is an ordinary outcome, told apart from a saved path by an empty optional.
  on_next_modal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(_manager.save_image(image), std::nullopt);
}

// Region selection on the offscreen screen (1920 x 1080 at 0, 0); the real two-monitor capture
// runs on Xvfb in tests/capture.
class RegionCaptureTest : public ScreenshotManagerTest {
 protected:
  // Runs the selection with steps played on the overlay once it is up.
  std::optional<QImage> select(std::function<void(RegionOverlay*)> steps) {
    // The zero timer cannot fire until capture_region runs an event loop, by which time the
    // overlay exists. Capturing steps by reference works because select stays on the stack until
    // then.
    QTimer::singleShot(0, [&] {
      auto* overlay = static_cast<RegionOverlay*>(_manager.region_window());
      ASSERT_NE(overlay, nullptr);
      EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1920, 1080));
      steps(overlay);
    });
    auto image = _manager.capture_region(nullptr);
    EXPECT_EQ(_manager.region_window(), nullptr);  // the overlay is gone when it returns
    return image;
  }
};

TEST_F(RegionCaptureTest, ADragInEitherDirectionGivesItsRectangle) {
  struct Case {
    QPoint from, to;
    // Empty means that the drag must yield no image.
    std::optional<QSize> size;
  };
  // Sizes are plain coordinate differences: 100,100 to 300,250 gives 200 x 150, and 10,10 to 11,11
  // gives a single pixel. A drag with no width or no height gives no image, even if it is long in
  // the other direction.
  const Case cases[] = {
      {{100, 100}, {300, 250}, QSize(200, 150)}, {{300, 250}, {100, 100}, QSize(200, 150)},
      {{300, 100}, {100, 250}, QSize(200, 150)}, {{10, 10}, {11, 11}, QSize(1, 1)},
      {{100, 100}, {100, 250}, std::nullopt},    {{100, 100}, {300, 100}, std::nullopt},
      {{100, 100}, {100, 100}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
    std::optional<QRect> drawn;
    const auto image = select([&](RegionOverlay* overlay) {
      // Through the overlay's window, as the window system delivers the pointer.
      QWindow* window = overlay->windowHandle();
      QTest::mousePress(window, Qt::LeftButton, {}, c.from);
      QTest::mouseMove(window, (c.from + c.to) / 2);
      QTest::mouseMove(window, c.to);
      // Taken while the button is still down, because the release ends the selection.
      drawn = overlay->selection();
      QTest::mouseRelease(window, Qt::LeftButton, {}, c.to);
    });
    // A pointer that never moves makes no move event, so nothing is drawn.
    EXPECT_EQ(drawn.has_value(), c.from != c.to);
    if (drawn) {
      // The corner is the smaller coordinate on each axis, whichever way the drag went: 300,100 to
      // 100,250 starts at 100,100.
      EXPECT_EQ(drawn->topLeft(),
                QPoint(std::min(c.from.x(), c.to.x()), std::min(c.from.y(), c.to.y())));
    }
    EXPECT_EQ(image.has_value(), c.size.has_value());
    if (image && c.size) {
      EXPECT_EQ(image->size(), *c.size);
    }
  }
}

TEST_F(RegionCaptureTest, EscapeDuringADragGivesNothing) {
  const auto image = select([](RegionOverlay* overlay) {
    QWindow* window = overlay->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, {100, 100});
    QTest::mouseMove(window, {300, 250});
    // Proves that a drag was under way, so the empty result comes from Escape and not from a
    // selection that never began.
    EXPECT_TRUE(overlay->selection().has_value());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, so the cancel has been handled before the release that follows.
    QApplication::sendEvent(overlay, &escape);
    // The button comes up after Escape, while the closed overlay still exists.
    QTest::mouseRelease(window, Qt::LeftButton, {}, {300, 250});
  });
  EXPECT_EQ(image, std::nullopt);
}

}  // namespace
}  // namespace vexling
