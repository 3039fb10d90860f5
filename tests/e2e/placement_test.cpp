// Windows placed relative to the pet open where the pet really is: over many starts under a
// reparenting window manager, after a drag, at the screen's edges and on the second monitor.
#include <gtest/gtest.h>

#include "placement_case.h"

namespace vexling::e2e {
namespace {

const QPoint CHAT_GLYPH(120, 35);
const QSize CHAT(320, 150);

// Wide enough for the chat dialog at its own place right of the pet.
class PetPosition : public PlacementCase {
 protected:
  PetPosition() { screen = QStringLiteral("1920x1080x24"); }
  // The chat dialog at the pet + (180, 30), and the answer's bubble above the pet.
  void expect_chat_and_bubble_beside_the_pet() {
    const auto chat = open_from_hover(CHAT_GLYPH, CHAT);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->topLeft(), pet_window + QPoint(180, 30));
    const auto bubble = complain_for_bubble();
    ASSERT_TRUE(bubble);
    EXPECT_EQ(*bubble, bubble_above(pet_window, bubble->size()));
  }
};

TEST_P(PetPosition, ChatAndBubbleFollowTheRealPositionInEveryStartAndAfterADrag) {
  // The toolkit's cached position of the freshly mapped window can be wrong in some starts
  // only, so many of them.
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE(::testing::Message() << "start " << run + 1);
    start(run);
    expect_chat_and_bubble_beside_the_pet();
    if (HasFailure()) return;
    app->kill_hard();
  }

  // A fresh run again, so that the complaint after the drag is answered in a bubble.
  start(30);
  ASSERT_TRUE(drag_pet_to({700, 440}));
  expect_chat_and_bubble_beside_the_pet();
}

INSTANTIATE_TEST_SUITE_P(Desktop, PetPosition, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Compositor" : "NoCompositor";
                         });

}  // namespace
}  // namespace vexling::e2e

namespace vexling::e2e {
namespace {

const QPoint CARD_ICON(186, 61);
const QPoint CAPTURE_ICON(186, 99);
const QPoint STATISTICS_ICON(186, 137);

using Edges = PlacementCase;

TEST_P(Edges, WindowsBesideThePetOpenInsideTheScreenOnTheSideWithRoom) {
  start();
  // Bottom-right corner of the 1280 x 1024 screen: every window goes left of and above the
  // pet (mirrored around its centre, 1148, 914).
  ASSERT_TRUE(drag_pet_to({1068, 834}));
  const QRect screen(0, 0, 1280, 1024);
  const auto chat = open_from_hover(CHAT_GLYPH, CHAT);
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->topLeft(), QPoint(728, 864));
  const auto card = open_from_hover(CARD_ICON, {340, 280});
  ASSERT_TRUE(card);
  EXPECT_EQ(card->topLeft(), QPoint(708, 684));
  const auto statistics = open_from_hover(STATISTICS_ICON, {260, 240});
  ASSERT_TRUE(statistics);
  EXPECT_EQ(statistics->topLeft(), QPoint(788, 724));
  // The chooser has a title bar: its frame, mirrored, ends where its own place (pet +
  // (100, 50)) began, mirrored: at x 2 * 1148 - 1168 = 1128 and y 2 * 914 - 884 = 944; the
  // window inside the frame ends a border's width before.
  open_from_hover(CAPTURE_ICON, {});
  QString chooser;
  ASSERT_TRUE(wait_until(
      [&] { return !(chooser = session->find_window(QStringLiteral("截图选项"))).isEmpty(); },
      5000));
  QRect placed;
  EXPECT_TRUE(wait_until(
      [&] {
        placed = rect_of(chooser).value_or(QRect());
        return screen.contains(placed) && placed.right() < 1128 && placed.right() > 1120 &&
               placed.bottom() < 944 && placed.bottom() > 936;
      },
      3000))
      << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();

  // Partly past the right edge (the icons beyond it): the chat opens left of the pet.
  ASSERT_TRUE(drag_pet_to({1150, 400}));
  const auto left_chat = open_from_hover(CHAT_GLYPH, CHAT);
  ASSERT_TRUE(left_chat);
  EXPECT_EQ(left_chat->topLeft(), QPoint(810, 430));
}

INSTANTIATE_TEST_SUITE_P(Desktop, Edges, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

// Two 1024-wide monitors side by side.
class TwoMonitors : public PlacementCase {
 protected:
  TwoMonitors() { screen = QStringLiteral("2048x768x24"); }
  void SetUp() override {
    PlacementCase::SetUp();
    for (const QString& monitor : {QStringLiteral("LEFT 1024/270x768/200+0+0"),
                                   QStringLiteral("RIGHT 1024/270x768/200+1024+0")}) {
      ASSERT_EQ(session
                    ->tool("xrandr",
                           QStringList{"--setmonitor"} + monitor.split(' ') + QStringList{"none"})
                    .exit_code,
                0);
    }
  }
};

TEST_P(TwoMonitors, TheChatStaysOnThePetsMonitorBesideThePet) {
  start();
  // On the left monitor its own place would reach onto the right one: mirrored, clear of
  // the pet.
  const auto chat = open_from_hover(CHAT_GLYPH, CHAT);
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->topLeft(), QPoint(460, 430));
  ASSERT_TRUE(drag_pet_to({1824, 400}));
  const auto second = open_from_hover(CHAT_GLYPH, CHAT);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->topLeft(), QPoint(1484, 430));
  const auto bubble = complain_for_bubble();
  ASSERT_TRUE(bubble);
  // Above the pet, moved in from the monitor's right edge.
  QRect above = bubble_above(pet_window, bubble->size());
  above.moveRight(std::min(above.right(), 2047));
  EXPECT_EQ(*bubble, above);
}

INSTANTIATE_TEST_SUITE_P(Desktop, TwoMonitors, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e

namespace vexling::e2e {
namespace {

using SettingsWindows = PlacementCase;

TEST_P(SettingsWindows, ChoosingSettingsTwiceOpensTwoIndependentWindows) {
  start();
  const QString title = QStringLiteral("Vexling - 设置");
  const auto settings_windows = [&] {
    const auto found =
        session->tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).out;
    return QString::fromStdString(found).split('\n', Qt::SkipEmptyParts);
  };
  for (int count = 1; count <= 2; ++count) {
    // "设置" is the menu's last entry but one: from the bottom, whatever comes above it.
    ASSERT_TRUE(choose_in_pet_menu({"Up", "Up", "Return"})) << count;
    ASSERT_TRUE(wait_until([&] { return settings_windows().size() == count; }, 5000)) << count;
    // It opens over the pet: moved aside, as a user would, to reach the pet again.
    session->tool("xdotool", {"windowmove", settings_windows().first().trimmed(), "0", "0"});
  }
  // Closing one leaves the other.
  const QStringList both = settings_windows();
  ASSERT_TRUE(session->close_window(both.first().trimmed()));
  EXPECT_EQ(settings_windows(), QStringList{both.last()});
}

INSTANTIATE_TEST_SUITE_P(Desktop, SettingsWindows, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
