/*
 * Drives a pet window through its canvas: drawing, hover elements, clicks, dragging, the context
 * menu, level animations and comfort bubbles. The fixture owns a root widget, a state manager and
 * a temporary picture folder, and a test fills the folder or sets a level before building the
 * window when it needs them at the start. Level changes enter through the manager, while pointer
 * actions are sent to the canvas viewport. Results are read from tagged scene items, the window's
 * position and its regions. Much of the behaviour is timed, so tests run the event loop until a
 * condition holds or a delay has passed.
 */
#include "ui/pet_window.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>

#include "support/temp_dir.h"
#include "ui_test_support.h"
#include "util/paths.h"

namespace vexling {
namespace {

using testing::run_events;
using testing::run_until;

class PetWindowTest : public ::testing::Test {
 protected:
  // _temp is declared before _pictures, so the folder path can be built from it here. The
  // non-ASCII folder name takes the path conversion through real UTF-8.
  PetWindowTest() : _pictures(_temp.path() / path_from_utf8("抠图")) {
    std::filesystem::create_directories(_pictures);
    // A frameless root keeps its position equal to the canvas origin, which the drag and bubble
    // coordinates rely on.
    root = std::make_unique<QWidget>(nullptr,
                                     Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    root->resize(PetWindow::CANVAS_WIDTH, PetWindow::CANVAS_HEIGHT);
    root->move(300, 200);
    root->show();
  }

  // Builds the window without running events, so a test can look at it before the first paint.
  // Pictures and levels set up before this call are there from the first draw.
  void construct(PetWindow::Callbacks callbacks = {}) {
    window = std::make_unique<PetWindow>(root.get(), manager, std::move(callbacks), _pictures);
  }
  // Constructed and painted once: the hover elements exist from then on.
  void build(PetWindow::Callbacks callbacks = {}) {
    construct(std::move(callbacks));
    // A failure here returns from build() alone, and the calling test goes on.
    ASSERT_TRUE(run_until([&] { return items("icon_bar").size() == 4; }));
  }

  std::filesystem::path picture_path(int level) const {
    return _pictures / path_from_utf8(grudge_level(level).image_name);
  }

  // A w x h picture: an opaque ellipse on a transparent background.
  void write_picture(int level, QSize size) const {
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(grudge_level(level).color.data()));
    painter.setPen(Qt::NoPen);
    // The transparent margin of 4 belongs to the picture, so the expected rectangles describe the
    // whole image and not the ellipse.
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(4, 4, -4, -4));
    // The painter must let go of the image before it is saved.
    painter.end();
    ASSERT_TRUE(image.save(QString::fromStdString(path_to_utf8(picture_path(level))), "PNG"));
  }

  Canvas& canvas() const { return *window->get_canvas(); }
  QWidget* viewport() const { return canvas().viewport(); }

  std::vector<QGraphicsItem*> items(const char* tag) const { return canvas().with_tag(tag); }
  // For tags that should have exactly one item. A wrong count is recorded as a failure, and null
  // comes back when nothing was found; box() and other callers use the result directly, so the
  // item has to exist.
  QGraphicsItem* only(const char* tag) const {
    const auto found = items(tag);
    EXPECT_EQ(found.size(), 1u) << tag;
    return found.empty() ? nullptr : found.front();
  }
  QRectF box(const char* tag) const { return only(tag)->sceneBoundingRect(); }
  // One visible item is enough, and a tag without items counts as not shown.
  bool shown(const char* tag) const {
    const auto found = items(tag);
    return std::any_of(found.begin(), found.end(), [](auto* item) { return item->isVisible(); });
  }

  std::vector<QString> stacking() const {
    std::vector<QString> tags;
    for (const QGraphicsItem* item : canvas().display_list()) tags.push_back(Canvas::tag_of(item));
    return tags;
  }

  // The pointer at a canvas position: the probe reads the cursor, the canvas the event.
  // Moving the offscreen cursor queues pointer events of its own; they go first.
  void set_cursor(QPoint canvas_pos) const {
    QCursor::setPos(viewport()->mapToGlobal(canvas_pos));
    QCoreApplication::processEvents();
  }
  // The cursor is moved before the event is sent, so that a handler asking for the cursor position
  // finds it in the new place.
  void point_at(QPoint pos) const {
    set_cursor(pos);
    testing::move_to(viewport(), pos);
  }
  void point_away() const {
    // Well outside the canvas, so a later check of the cursor position cannot find it over the
    // pet.
    set_cursor({-300, -300});
    testing::leave(viewport());
  }

  // Requires the hover elements to be all visible or all hidden, and in step with icons_visible().
  // With no items both flags would stay true, so the elements must exist before this is called.
  // The hit areas are left out because they remain visible while the glyphs are hidden.
  bool hover_shown() const {
    bool all = true;
    bool none = true;
    for (const char* tag : {"icon_bar", "speech", "grudge_text"}) {
      for (const QGraphicsItem* item : items(tag)) {
        all = all && item->isVisible();
        none = none && !item->isVisible();
      }
    }
    EXPECT_TRUE(all || none) << "hover elements partly shown";
    EXPECT_EQ(all, window->icons_visible());
    return all;
  }

  QString grudge_text() const {
    return static_cast<QGraphicsSimpleTextItem*>(only("grudge_text"))->text();
  }

  void wait_for_animation_end() const {
    ASSERT_TRUE(run_until([&] { return !window->animating(); }));
  }

  testing::TempDir _temp;
  std::filesystem::path _pictures;
  std::unique_ptr<QWidget> root;
  // Members are destroyed from the bottom up, so the window goes before the manager and the root
  // it was given, and the temporary folder goes last.
  PetStateManager manager;
  std::unique_ptr<PetWindow> window;
};

// The display list from the bottom: picture, ring, disc, then the hover elements in creation
// order, and the icon hit areas on top.
void expect_stacking(const std::vector<QString>& tags) {
  std::vector<QString> expected;
  // The numbers of picture, ring and disc items are taken from the list under test, so for those
  // just the order is checked. The hover elements have fixed numbers: one, four, one and four.
  const auto count = [&](const char* tag) { return std::count(tags.begin(), tags.end(), tag); };
  for (const char* tag : {"pet_image", "pet_glow", "pet"})
    expected.insert(expected.end(), count(tag), tag);
  expected.insert(expected.end(), "speech");
  expected.insert(expected.end(), 4, "icon_bar");
  expected.insert(expected.end(), "grudge_text");
  expected.insert(expected.end(), 4, "icon_hitbox");
  EXPECT_EQ(tags, expected);
}

TEST_F(PetWindowTest, BuildsTaggedItemsWithHoverElementsHidden) {
  // The first paint shows the pet alone; the hover elements follow it.
  construct();
  // No events have run since construction, so the ring and the disc are the whole scene.
  EXPECT_EQ(stacking(), std::vector<QString>({"pet_glow", "pet"}));
  ASSERT_TRUE(run_until([&] { return items("icon_bar").size() == 4; }));
  EXPECT_EQ(root->findChild<Canvas*>(), &canvas());
  EXPECT_EQ(canvas().size(), QSize(212, 190));
  EXPECT_EQ(items("icon_bar").size(), 4u);
  EXPECT_EQ(items("icon_hitbox").size(), 4u);
  EXPECT_TRUE(items("pet_image").empty());
  EXPECT_EQ(grudge_text(), "怨气 0%");
  EXPECT_FALSE(hover_shown());
  expect_stacking(stacking());

  // Glyph centres and hit areas of the icon column, the chat glyph and the level text.
  const std::vector<QGraphicsItem*> hitboxes = items("icon_hitbox");
  // Icons are 38 apart but their hit areas are 40 high, so neighbours overlap by 2: the first
  // covers y 3 to 43 and the second starts at 41. The centres follow from 166 + 20 = 186 and 3 +
  // 20 = 23.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hitboxes[i]->sceneBoundingRect(), QRectF(166, 3 + 38 * i, 40, 40));
    EXPECT_EQ(window->icon_items()[i]->sceneBoundingRect().center(), QPointF(186, 23 + 38 * i));
    EXPECT_TRUE(hitboxes[i]->isVisible());
  }
  EXPECT_EQ(box("speech").center(), QPointF(120, 35));
  EXPECT_EQ(box("grudge_text").center(), QPointF(80, 178));
  std::vector<QString> glyphs;
  for (const auto* glyph : window->icon_items()) glyphs.push_back(glyph->text());
  EXPECT_EQ(glyphs, (std::vector<QString>{"🧊", "📷", "💻", "📊"}));
}

TEST_F(PetWindowTest, DiscAndRingFollowTheLevelWithoutPictures) {
  build();
  struct Case {
    int level;
    QRectF disc;
    QRectF ring;
  };
  // All circles are centred on (80, 80), and the ring reaches 5 beyond the disc on each side.
  // Level 0 has size 60, so the disc starts at 80 - 30 = 50 and the ring at 45. Level 50 has size
  // 85, whose radius is cut to 42, so the disc starts at 38 and is 84 wide.
  for (const Case& c :
       {Case{0, {50, 50, 60, 60}, {45, 45, 70, 70}}, Case{50, {38, 38, 84, 84}, {33, 33, 94, 94}},
        Case{100, {25, 25, 110, 110}, {20, 20, 120, 120}}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level);
    const GrudgeLevel& row = grudge_level(c.level);
    window->_draw_pet(std::string(row.color), row.size, c.level);
    auto* disc = static_cast<QGraphicsEllipseItem*>(only("pet"));
    auto* ring = static_cast<QGraphicsEllipseItem*>(only("pet_glow"));
    EXPECT_EQ(disc->sceneBoundingRect(), c.disc);
    EXPECT_EQ(ring->sceneBoundingRect(), c.ring);
    EXPECT_EQ(disc->brush().color(), QColor(row.color.data()));
    EXPECT_EQ(ring->pen().color(), QColor(row.color.data()));
    EXPECT_EQ(ring->brush().style(), Qt::NoBrush);
    EXPECT_TRUE(disc->isVisible() && ring->isVisible());
  }
}

TEST_F(PetWindowTest, PictureIsScaledToSizePlusTwentyHighAndAtMost150Wide) {
  // The table size of level 0 is 60, so this picture becomes 80 high and, being square, 80 wide.
  write_picture(0, {400, 400});
  write_picture(10, {600, 200});  // wide: limited by the width
  write_picture(20, {200, 400});
  build();
  EXPECT_EQ(box("pet_image"), QRectF(40, 40, 80, 80));
  EXPECT_FALSE(shown("pet"));
  struct Case {
    int level;
    int size;
    QRectF rect;
  };
  // Size 65 asks for a height of 85, which would make the 600x200 picture 255 wide; the limit of
  // 150 gives 150x50 instead. Size 70 gives 90 high and 45 wide, and half of 45 leaves a left edge
  // of 57.5, placed at 58. Size 125 gives 145 square, starting at 7.5 and placed at 8.
  for (const Case& c : {Case{10, 65, {5, 55, 150, 50}}, Case{20, 70, {58, 35, 45, 90}},
                        Case{0, 125, {8, 8, 145, 145}}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", size " << c.size);
    window->_draw_pet("#000000", c.size, c.level);
    EXPECT_EQ(box("pet_image"), c.rect);
    EXPECT_TRUE(shown("pet_image"));
  }
}

TEST_F(PetWindowTest, SwitchesCleanlyBetweenPictureAndDisc) {
  write_picture(20, {300, 300});
  build();
  // Level 20 alone has a picture, so the sequence enters and leaves picture form twice, once from
  // either side.
  for (int level : {0, 20, 30, 20, 0}) {
    const GrudgeLevel& row = grudge_level(level);
    window->_draw_pet(std::string(row.color), row.size, level);
    const bool picture = level == 20;
    EXPECT_EQ(shown("pet_image"), picture) << level;
    EXPECT_EQ(shown("pet"), !picture) << level;
    EXPECT_EQ(shown("pet_glow"), !picture) << level;
    expect_stacking(stacking());
  }
  // Items are reused, never created twice.
  EXPECT_EQ(items("pet_image").size(), 1u);
  EXPECT_EQ(items("pet").size(), 1u);
}

TEST_F(PetWindowTest, PicturesAddedLaterAreUsedButFailedLoadsAreNotRetried) {
  build();
  EXPECT_TRUE(items("pet_image").empty());
  write_picture(0, {200, 200});  // no cache entry was left for the missing file
  window->_draw_pet("#4CAF50", 60, 0);
  EXPECT_TRUE(shown("pet_image"));

  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the next draw reads them.
  std::ofstream(picture_path(30), std::ios::binary) << "not a png";
  window->_draw_pet("#CDDC39", 75, 30);
  EXPECT_TRUE(shown("pet") && !shown("pet_image"));
  // The file is valid from here on, yet the next draw with size 75 must still show the disc.
  write_picture(30, {200, 200});
  window->_draw_pet("#CDDC39", 75, 30);  // remembered failure for this size
  EXPECT_TRUE(shown("pet") && !shown("pet_image"));
  window->_draw_pet("#CDDC39", 80, 30);  // another size reads the file again
  EXPECT_TRUE(shown("pet_image"));

  std::filesystem::remove(picture_path(0));  // removed: the disc from the next draw on
  window->_draw_pet("#4CAF50", 60, 0);
  EXPECT_TRUE(shown("pet") && !shown("pet_image"));
}

TEST_F(PetWindowTest, StateChangeRedrawsAndKeepsTheStackingOrder) {
  write_picture(40, {300, 300});
  build();
  // The window is told by the manager; the test does not call the drawing itself. Level 40 is the
  // first to have a picture, so the picture item is created late and must still end up below the
  // older items.
  manager.update(40.0);  // picture form, first created
  wait_for_animation_end();
  EXPECT_EQ(grudge_text(), "怨气 40%");
  EXPECT_TRUE(shown("pet_image"));
  expect_stacking(stacking());
  // 44 still belongs to level 40, so no new level is reached.
  manager.update(44.0);  // same level: redraw without animation
  EXPECT_FALSE(window->animating());
  expect_stacking(stacking());
  manager.reset();
  wait_for_animation_end();
  EXPECT_EQ(grudge_text(), "怨气 0%");
  EXPECT_TRUE(shown("pet") && !shown("pet_image"));
  expect_stacking(stacking());
}

TEST_F(PetWindowTest, HoverShowsElementsAndHidesThem200msAfterLeaving) {
  build();
  point_at({80, 80});
  EXPECT_TRUE(hover_shown());
  EXPECT_EQ(grudge_text(), "怨气 0%");
  point_away();
  // 120 ms is short of the 200 ms delay. The next wait brings the total to about 370 ms, safely
  // past it.
  run_events(120);
  EXPECT_TRUE(hover_shown());
  run_events(250);
  EXPECT_FALSE(hover_shown());
}

TEST_F(PetWindowTest, HoverBeforeTheFirstPaintBuildsAndShowsTheElements) {
  // A hidden root is not painted, so the elements cannot come from the first paint and the hover
  // has to create them.
  root->hide();
  manager.update(40.0);
  construct();
  point_at({80, 80});
  EXPECT_TRUE(hover_shown());
  EXPECT_EQ(grudge_text(), "怨气 40%");
  expect_stacking(stacking());
}

TEST_F(PetWindowTest, MovingBetweenPetAndIconsNeverHidesAndGrowsTheGlyph) {
  build();
  point_at({80, 80});
  const QGraphicsSimpleTextItem* ice = window->icon_items()[0];
  // The second round shows that the glyph grows again after shrinking back. The waits of 250 ms
  // outlast the hide delay, so a hide wrongly left pending would show up.
  for (int round = 0; round < 2; ++round) {
    point_at({186, 23});
    EXPECT_EQ(ice->font().pointSize(), 18);
    // The glyph must grow around its centre and not from its top left corner.
    EXPECT_EQ(ice->sceneBoundingRect().center(), QPointF(186, 23));
    run_events(250);
    EXPECT_TRUE(hover_shown());
    point_at({80, 80});
    EXPECT_EQ(ice->font().pointSize(), 14);
    run_events(250);
    EXPECT_TRUE(hover_shown());
  }
}

TEST_F(PetWindowTest, DelayedHideKeepsElementsWhileThePointerIsStillOverThePet) {
  build();
  point_at({80, 80});
  testing::leave(viewport());  // a leave although the cursor stays on the disc
  run_events(300);
  EXPECT_TRUE(hover_shown());
  // At level 0 the disc has radius 30 and the ring 35, so a point 33 from the centre lies outside
  // the disc but within the ring. That does not count as being over the pet.
  set_cursor({80 + 33, 80});  // on the ring only
  testing::leave(viewport());
  run_events(300);
  EXPECT_FALSE(hover_shown());
}

TEST_F(PetWindowTest, ClicksCallTheNamedActionsAndOnlyThePetDrags) {
  std::vector<std::string> called;
  // Makes a callback that records its own name, so the list shows which actions ran and in what
  // order.
  const auto note = [&called](const char* name) {
    return [&called, name] { called.push_back(name); };
  };
  build({.on_chat = note("on_chat"),
         .on_reset = note("on_reset"),
         .on_screenshot = note("on_screenshot"),
         .on_screenshot_tool = note("on_screenshot_tool"),
         .on_grudge_detail = {},  // its icon does nothing
         .on_help_lines = {},
         .on_history = {},
         .on_settings = {},
         .on_quit = {}});
  point_at({80, 80});
  // The chat glyph and then the four icons from top to bottom. Some points are off centre to show
  // that the hit area takes the click and not just the glyph. The movement before the release
  // would drag the window if these items allowed it.
  for (const QPoint p :
       {QPoint(120, 35), QPoint(186, 23), QPoint(170, 61), QPoint(200, 99), QPoint(186, 137)}) {
    point_at(p);
    testing::press(viewport(), p);
    testing::move_to(viewport(), p + QPoint(15, 9), Qt::LeftButton);
    testing::release(viewport(), p + QPoint(15, 9));
  }
  // Five presses give four names, because the last icon has an empty callback that must be
  // tolerated.
  EXPECT_EQ(called, (std::vector<std::string>{"on_chat", "on_reset", "on_screenshot",
                                              "on_screenshot_tool"}));
  EXPECT_EQ(root->pos(), QPoint(300, 200));

  testing::press(viewport(), {70, 90});
  testing::move_to(viewport(), {85, 80}, Qt::LeftButton);
  // The pointer moved by (15, -10) from where it was pressed, so the window goes from (300, 200)
  // to (315, 190).
  EXPECT_EQ(root->pos(), QPoint(315, 190));
  testing::move_to(viewport(), {70, 90}, Qt::LeftButton);  // the window moved under it
  testing::move_to(viewport(), {60, 100}, Qt::LeftButton);
  // Positions are relative to the window, which has followed the pointer. The previous event is
  // back at the pressed point and moves nothing; this one is (-10, 10) away from it and leads to
  // (305, 200).
  EXPECT_EQ(root->pos(), QPoint(305, 200));
  testing::release(viewport(), {60, 100});
  EXPECT_EQ(root->size(), QSize(212, 190));
}

TEST_F(PetWindowTest, RightClickOnThePetOffersHelpLinesHistorySettingsAndQuit) {
  int help_lines = 0;
  int history = 0;
  int settings = 0;
  int quits = 0;
  PetWindow::Callbacks callbacks;  // the icons do nothing
  callbacks.on_help_lines = [&] { ++help_lines; };
  callbacks.on_history = [&] { ++history; };
  callbacks.on_settings = [&] { ++settings; };
  callbacks.on_quit = [&] { ++quits; };
  build(std::move(callbacks));
  // Over an icon the right button must not open the menu, even though the icon has no action.
  testing::press(viewport(), {186, 23}, Qt::RightButton);
  EXPECT_EQ(window->context_menu(), nullptr);
  testing::press(viewport(), {80, 80}, Qt::RightButton);
  QMenu* menu = window->context_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_EQ(menu->actions()[0]->text(), "求助热线");
  EXPECT_EQ(menu->actions()[1]->text(), "历史");
  EXPECT_EQ(menu->actions()[2]->text(), "设置");
  EXPECT_EQ(menu->actions()[3]->text(), "退出");
  // After a trigger, the other counters are checked as well, so two entries wired to the same
  // callback would be noticed.
  menu->actions()[0]->trigger();
  EXPECT_EQ(help_lines, 1);
  EXPECT_EQ(history, 0);
  menu->actions()[1]->trigger();
  EXPECT_EQ(history, 1);
  EXPECT_EQ(settings, 0);
  menu->actions()[2]->trigger();
  EXPECT_EQ(settings, 1);
  EXPECT_EQ(quits, 0);
  menu->actions()[3]->trigger();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(help_lines, 1);
  EXPECT_EQ(history, 1);
  // The popup is still open after its actions were triggered, so it is closed before the window is
  // torn down.
  menu->hide();
}

// Diameters of the disc each time the window reports a redraw, repeats merged.
class DiscSizes {
 public:
  // The callback keeps a pointer to this object, so the object has to stay where it is while the
  // window redraws. Create it before the change to be recorded.
  explicit DiscSizes(PetWindow& window) {
    window.set_on_region_changed([this, &window] {
      const auto discs = window.get_canvas()->with_tag("pet");
      if (discs.empty()) return;
      const int size = int(static_cast<QGraphicsEllipseItem*>(discs[0])->rect().width());
      if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    });
  }
  std::vector<int> sizes;
};

// Turns generated frames into the list DiscSizes would record. Passing one result as the start of
// the next call joins two sequences and also merges a repeat at the seam. Sizes 84, 85 and 86, for
// example, become 84 and 86.
std::vector<int> merged_sizes(const std::vector<AnimationFrame>& frames,
                              std::vector<int> into = {}) {
  for (const AnimationFrame& f : frames) {
    const int even = f.size / 2 * 2;  // the disc is drawn with an even diameter
    if (into.empty() || into.back() != even) into.push_back(even);
  }
  return into;
}

TEST_F(PetWindowTest, LevelChangePlaysTransitionThenPulseThenShowsTheHoverElements) {
  manager.update(20.0);  // before the window: shown at once, without animation
  build();
  DiscSizes recorded(*window);
  EXPECT_EQ(static_cast<QGraphicsEllipseItem*>(only("pet"))->rect().width(), 70);
  manager.update(50.0);
  EXPECT_TRUE(window->animating());
  EXPECT_EQ(grudge_text(), "怨气 50%");
  EXPECT_TRUE(shown("grudge_text"));  // the new level stays visible during the animation
  wait_for_animation_end();
  // The inner call supplies the transition and the outer one appends the pulse, which is the order
  // of playing. Both come from the manager's own generators, so this checks that the window plays
  // the frames completely and in order.
  EXPECT_EQ(recorded.sizes,
            merged_sizes(manager.generate_pulse_frames(85, 6),
                         merged_sizes(manager.generate_transition_frames(20, 50, 15))));
  // The hover elements may appear somewhat after the animating state ends, so this waits for them.
  EXPECT_TRUE(run_until([&] { return window->icons_visible(); }));
  EXPECT_TRUE(hover_shown());
  EXPECT_EQ(grudge_text(), "怨气 50%");
}

TEST_F(PetWindowTest, ASecondLevelChangeCancelsThePulseAndRestartsFromTableValues) {
  build();
  DiscSizes recorded(*window);
  manager.update(50.0);
  // 88 is more than the 84 drawn for level 50, so the pulse is certainly under way when the next
  // change arrives.
  ASSERT_TRUE(run_until([&] { return !recorded.sizes.empty() && recorded.sizes.back() >= 88; }));
  // Drops what the first change drew, so the checks below see the second one alone.
  recorded.sizes.clear();
  manager.update(0.0);
  wait_for_animation_end();
  // From level 50's table size (84 drawn), never higher: the first pulse did not go on.
  ASSERT_FALSE(recorded.sizes.empty());
  EXPECT_EQ(recorded.sizes.front(), 84);
  EXPECT_EQ(*std::max_element(recorded.sizes.begin(), recorded.sizes.end()), 84);
  // The expected transition starts at level 50 itself and not at the swollen size the disc had
  // when it was interrupted.
  EXPECT_EQ(recorded.sizes,
            merged_sizes(manager.generate_pulse_frames(60, 6),
                         merged_sizes(manager.generate_transition_frames(50, 0, 15))));
}

TEST_F(PetWindowTest, CustomAnimationIsIgnoredWhileAnotherPlays) {
  build();
  int done = 0;
  AnimationFrame frame;
  // A colour that differs from the one on display shows that the custom frame was really drawn.
  frame.color = "#123456";
  frame.size = 40;
  const std::vector<AnimationFrame> frames(4, frame);
  window->play_custom_animation(frames, [&] { ++done; });
  // The first frame is drawn before the call returns, since no events have run in between.
  EXPECT_EQ(static_cast<QGraphicsEllipseItem*>(only("pet"))->brush().color(), QColor("#123456"));
  // Adding 10 makes a wrongly accepted second animation visible in the total, whichever of the two
  // finishes first.
  window->play_custom_animation(frames, [&] { done += 10; });
  ASSERT_TRUE(run_until([&] { return done != 0; }));
  // Gives a late second completion time to arrive before the total is checked.
  run_events(150);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(window->animating());  // its own completion does not end the animating state
}

TEST_F(PetWindowTest, ComfortBubbleIsPlacedAbovePetReplacedAndRemoved) {
  build();
  window->show_comfort_bubble("一", 150);
  // A QPointer becomes null when its object is deleted, which lets the test see the replacement
  // without touching freed memory.
  QPointer<ComfortBubble> first = window->comfort_window();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // (380, 280) is the pet's centre on the screen: the root at (300, 200) plus (80, 80). The bubble
  // starts 80 to the left of it and 94 above.
  EXPECT_EQ(first->geometry(), QRect(380 - 80, 280 - 94, 170, 68));

  window->show_comfort_bubble("加油\n\n明天会更好", 150);
  EXPECT_EQ(first, nullptr);  // replaced at once
  ASSERT_NE(window->comfort_window(), nullptr);
  // The empty middle line is kept, so the text counts as three lines.
  EXPECT_EQ(window->comfort_window()->lines().size(), 3u);
  EXPECT_TRUE(run_until([&] { return window->comfort_window() == nullptr; }));

  // The duration is long enough that the explicit hide must be what removes the bubble.
  window->show_comfort_bubble("一", 10000);
  window->hide_comfort_bubble();
  EXPECT_EQ(window->comfort_window(), nullptr);
}

TEST_F(PetWindowTest, OnlyABubbleGivenAClickActionTakesClicks) {
  build();
  std::vector<QRegion> told;
  // Set before the first bubble is shown, so the region reported for it is caught. An empty region
  // means that the bubble takes no clicks.
  window->set_bubble_input([&](QWindow&, const QRegion& region) { told.push_back(region); });
  window->show_comfort_bubble("一", 1000);
  ASSERT_FALSE(window->comfort_window()->clickable());
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(told.back().isEmpty());

  int clicks = 0;
  // Cleared so that the region checked next belongs to the second bubble.
  told.clear();
  window->show_comfort_bubble("你很重要，请别放弃！\n心理援助热线：12356", 1000, [&] { ++clicks; });
  ComfortBubble* crisis = window->comfort_window();
  ASSERT_TRUE(crisis->clickable());
  ASSERT_FALSE(told.empty());
  EXPECT_FALSE(told.back().isEmpty());
  QTest::mouseClick(crisis, Qt::LeftButton, {}, QPoint(crisis->box_width() / 2, 24));
  EXPECT_EQ(clicks, 1);
}

TEST_F(PetWindowTest, ComfortBubbleStaysOnTheScreenOfThePet) {
  root->move(-60, -70);
  build();
  window->show_comfort_bubble("一", 1000);
  const QRect available = root->screen()->availableGeometry();
  // The pet's centre is at (-60 + 80, -70 + 80) = (20, 10). Unadjusted, the bubble would start at
  // (-60, -84), so it has to be moved to the screen's top left corner.
  ASSERT_TRUE(available.contains(QPoint(20, 10)));
  EXPECT_TRUE(available.contains(window->comfort_window()->geometry()));
  EXPECT_EQ(window->comfort_window()->geometry().topLeft(), available.topLeft());
}

TEST_F(PetWindowTest, AnOpenBubbleFollowsACompositorThatStartsOrStopsAndKeepsItsPlaceAndTime) {
  build();
  window->show_comfort_bubble("一二三", 1000);
  const QRect place = window->comfort_window()->geometry();
  EXPECT_FALSE(window->comfort_window()->testAttribute(Qt::WA_TranslucentBackground));
  // With the root moved, a position worked out again from the pet would differ from the stored one
  // and fail the geometry check.
  root->move(500, 500);  // a bubble does not follow the pet
  for (const bool compositing : {true, false}) {
    window->set_compositing(compositing);
    // The bubble is asked for again after a switch and not kept in a variable, since the switch
    // may replace it.
    ASSERT_NE(window->comfort_window(), nullptr);
    EXPECT_EQ(window->comfort_window()->testAttribute(Qt::WA_TranslucentBackground), compositing);
    EXPECT_EQ(window->comfort_window()->geometry(), place);
    EXPECT_EQ(window->comfort_window()->lines(), std::vector<std::string>{"一二三"});
  }
  EXPECT_TRUE(run_until([&] { return window->comfort_window() == nullptr; }, 2000));
}

TEST_F(PetWindowTest, DrawnRegionHoldsDrawnPixelsAndInputRegionTheShownIcons) {
  build();
  EXPECT_TRUE(window->drawn_region().contains(QPoint(80, 80)));
  EXPECT_TRUE(window->drawn_region().contains(QPoint(80, 45)));  // the ring
  EXPECT_FALSE(window->drawn_region().contains(QPoint(5, 5)));
  EXPECT_FALSE(window->drawn_region().contains(QPoint(80, 178)));  // hidden text
  // This point lies in the corner of the first hit area, which starts at (166, 3), but beside the
  // glyph. It must not take input while the icons are hidden.
  EXPECT_FALSE(window->input_region().contains(QPoint(167, 4)));
  point_at({80, 80});
  EXPECT_TRUE(window->drawn_region().contains(QPoint(186, 23)));
  // With the icons shown, the same point takes input though nothing is drawn there, which is where
  // the two regions differ.
  EXPECT_FALSE(window->drawn_region().contains(QPoint(167, 4)));
  EXPECT_TRUE(window->input_region().contains(QPoint(167, 4)));
}

TEST_F(PetWindowTest, BackgroundIsTheKeyColourUnlessTheWindowIsTranslucent) {
  build();
  EXPECT_EQ(root->grab().toImage().pixelColor(5, 5), QColor("#F0F0F0"));
  // The first window is destroyed before another one is built on the same manager.
  window.reset();
  QWidget translucent(nullptr, Qt::FramelessWindowHint | Qt::Tool);
  // Qt needs this attribute before the native window is created, so it is set ahead of show().
  translucent.setAttribute(Qt::WA_TranslucentBackground);
  translucent.resize(212, 190);
  PetWindow clear(&translucent, manager, {}, _pictures);
  translucent.show();
  const QImage image = translucent.grab().toImage();
  // An untouched corner must stay fully transparent, while the disc is still painted in its opaque
  // level colour.
  EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
  EXPECT_EQ(image.pixelColor(80, 80), QColor("#4CAF50"));
}

}  // namespace
}  // namespace vexling
