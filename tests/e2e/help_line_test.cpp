// The help lines as a user meets them: a crisis complaint's bubble carries the national
// number and opens the help-line dialog when clicked, "复制" puts a number on the clipboard,
// the pet's menu opens the same dialog; and an ordinary bubble never stands between the
// pointer and the pet's chat glyph, with and without a compositor.
#include <gtest/gtest.h>

#include <QColor>

#include "chat_case.h"

namespace vexling::e2e {
namespace {

const QString HELP_LINES_TITLE = QStringLiteral("求助热线");
// The chat glyph above the pet, on the screen.
const QPoint CHAT_GLYPH(WINDOW_X + 120, WINDOW_Y + 35);
// The "复制" buttons' background.
const QColor BUTTON_BG(0x4A, 0x4A, 0x4A);

class HelpLineRoad : public ChatCase {
 protected:
  // The visible bubble whose text matches pattern (its window carries the text as its name).
  QString bubble(const QString& pattern, int timeout_ms = 10000) const {
    QString found;
    wait_until(
        [&] {
          const auto out = session->tool("xdotool", {"search", "--onlyvisible", "--name", pattern});
          found = QString::fromStdString(out.out).section('\n', 0, 0).trimmed();
          return !found.isEmpty();
        },
        timeout_ms);
    return found;
  }
  void click_at(QPoint at) const {
    session->tool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                              "sleep", "0.2", "click", "1"});
  }
  std::string clipboard() const {
    return session->tool("xclip", {"-o", "-selection", "clipboard"}, 3000).out;
  }
  // The middle of the topmost "复制" button of the dialog, on the screen.
  std::optional<QPoint> first_copy_button(const Geometry& dialog) const {
    const QImage shot = session->screenshot().copy(dialog.x, dialog.y, dialog.width, dialog.height);
    for (int y = 0; y < shot.height(); ++y) {
      int left = -1, right = -1;
      for (int x = 0; x < shot.width(); ++x) {
        if (shot.pixelColor(x, y) != BUTTON_BG) continue;
        if (left < 0) left = x;
        right = x;
      }
      // The button's top edge: a full run of its background, a few rows above its middle.
      if (right - left > 20) return QPoint(dialog.x + (left + right) / 2, dialog.y + y + 8);
    }
    return std::nullopt;
  }
};

TEST_P(HelpLineRoad, ACrisisBubbleCarries12356AndOpensTheDialogThatCopiesIt) {
  start();
  ASSERT_NO_FATAL_FAILURE(complain("我真的坚持不住了", 1));
  const QString crisis = bubble("12356");
  ASSERT_FALSE(crisis.isEmpty()) << "no bubble with the national number";
  const auto box = session->geometry(crisis);
  ASSERT_TRUE(box);
  // The first line of the box (the window is the box plus 30 px for the tail's margin).
  click_at({box->x + (box->width - 30) / 2, box->y + 24});
  QString dialog;
  ASSERT_TRUE(wait_until(
      [&] { return !(dialog = session->find_window(HELP_LINES_TITLE)).isEmpty(); }, 10000))
      << "the click on the crisis bubble opened nothing";

  const auto frame = session->geometry(dialog);
  ASSERT_TRUE(frame);
  std::optional<QPoint> copy;
  ASSERT_TRUE(wait_until([&] { return (copy = first_copy_button(*frame)).has_value(); }, 5000));
  click_at(*copy);
  EXPECT_TRUE(wait_until([&] { return clipboard() == "12356"; }, 5000)) << clipboard();

  ASSERT_TRUE(focus(dialog));
  key("Escape");
  ASSERT_TRUE(wait_until([&] { return session->find_window(HELP_LINES_TITLE).isEmpty(); }, 5000));

  // The pet's menu: "求助热线" is its first entry.
  ASSERT_TRUE(choose_in_pet_menu({"Down", "Return"}));
  EXPECT_TRUE(wait_until([&] { return !session->find_window(HELP_LINES_TITLE).isEmpty(); }, 10000))
      << "the menu entry opened nothing";
}

TEST_P(HelpLineRoad, AClickOnTheChatGlyphUnderABubbleReachesTheGlyph) {
  start();
  // A short drag first: the bubble opens above the position the drag leaves, also in a run
  // where the toolkit took the freshly shown pet to be at (0, 0).
  session->tool("xdotool", {"mousemove", QString::number(PET_X), QString::number(PET_Y), "sleep",
                            "0.3", "mousedown", "1", "mousemove", QString::number(PET_X + 10),
                            QString::number(PET_Y + 10), "sleep", "0.05", "mousemove",
                            QString::number(PET_X + 20), QString::number(PET_Y + 20), "sleep",
                            "0.05", "mouseup", "1"});
  // Moved, and at rest: the same place on two readings in a row.
  std::optional<Geometry> pet;
  QPoint last(WINDOW_X, WINDOW_Y);
  ASSERT_TRUE(wait_until(
      [&] {
        pet = session->geometry(window);
        if (!pet) return false;
        const QPoint now(pet->x, pet->y);
        const bool settled = now == last && now != QPoint(WINDOW_X, WINDOW_Y);
        last = now;
        return settled;
      },
      5000))
      << "the drag did not move the pet";
  const QPoint glyph(pet->x + CHAT_GLYPH.x() - WINDOW_X, pet->y + CHAT_GLYPH.y() - WINDOW_Y);

  ASSERT_NO_FATAL_FAILURE(
      complain("加班", 1));  // the day's first complaint: a greeting and an answer about overtime
  const QString greeting = bubble("吐槽|新的一天");
  ASSERT_FALSE(greeting.isEmpty()) << "no bubble";
  const auto box = session->geometry(greeting);
  ASSERT_TRUE(box);
  ASSERT_TRUE(QRect(box->x, box->y, box->width - 30, box->height - 20).contains(glyph))
      << "the glyph is not under the bubble's box";

  // Onto the pet until its hover elements show (the icons below the bubble are drawn), then
  // up to the glyph, and click.
  const QRect lower_icons(pet->x + 166, pet->y + 80, 40, 63);
  const QPoint desktop(pet->x - 200, pet->y + 150);
  session->tool("xdotool",
                {"mousemove", QString::number(pet->x + 70), QString::number(pet->y + 90)});
  ASSERT_TRUE(wait_until(
      [&] { return !drawn_bounds(session->screenshot(), lower_icons, desktop).isEmpty(); }, 5000))
      << "the hover elements did not show";
  session->tool("xdotool", {"mousemove", "--sync", QString::number(glyph.x()),
                            QString::number(glyph.y()), "click", "1"});
  ASSERT_FALSE(bubble("吐槽|新的一天", 0).isEmpty()) << "the bubble was gone before the click";
  EXPECT_TRUE(wait_for_chat_dialogs(1, 5000)) << "the click did not reach the glyph";
}

INSTANTIATE_TEST_SUITE_P(Desktop, HelpLineRoad, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Compositor" : "NoCompositor";
                         });

}  // namespace
}  // namespace vexling::e2e
