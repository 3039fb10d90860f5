// The main window's shape over a real pet window, with a desktop stand-in that records the
// regions it is given and lets the test start and stop the compositor.
#include "app/window_shape.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "support/temp_dir.h"
#include "ui/pet_window.h"
#include "ui/ui_test_support.h"

namespace vexling {
namespace {

using testing::run_until;

class RecordingDesktop final : public platform::Desktop {
 public:
  bool compositor_running() const override { return compositor; }
  void watch_compositor(std::function<void(bool)> on_change) override {
    changed = std::move(on_change);
  }
  void set_input_region(QWindow&, const QRegion& region) override {
    calls.push_back("input");
    last = region;
  }
  void set_shape_region(QWindow&, const QRegion& region) override {
    calls.push_back("shape");
    last = region;
  }
  void clear_regions(QWindow&) override { calls.push_back("clear"); }
  void hide_from_taskbar(QWindow&) override {}

  // The compositor starts or stops, as the window system would tell.
  void set_compositor(bool running) {
    compositor = running;
    changed(running);
  }

  bool compositor = false;
  std::function<void(bool)> changed;
  std::vector<std::string> calls;
  QRegion last;
};

struct ShapeCase {
  const char* name;
  bool compositor_at_start;
  bool translucent;                       // the window's kind, fixed at start
  const char* first;                      // what the first shape is sent as
  std::optional<bool> compositor_later;   // then a compositor starts or stops
  std::vector<std::string> after_change;  // and what is sent after that
};

TEST(WindowShape, TheWindowsKindAndTheCompositorChooseMaskOrInputShape) {
  const std::vector<ShapeCase> cases = {
      {"no compositor", false, false, "shape", std::nullopt, {}},
      {"compositor", true, true, "input", std::nullopt, {}},
      {"compositor stops", true, true, "input", false, {"clear", "shape"}},
      // A window made without alpha keeps the mask, sent anew, when a compositor starts.
      {"compositor starts", false, false, "shape", true, {"clear", "shape"}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir pictures;  // none: the pet is a disc
    RecordingDesktop desktop;
    desktop.compositor = c.compositor_at_start;
    QWidget root(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    WindowShape shape(root, desktop);
    EXPECT_EQ(root.testAttribute(Qt::WA_TranslucentBackground), c.translucent);
    EXPECT_EQ(root.autoFillBackground(), !c.translucent);  // the key colour behind a mask
    root.resize(PetWindow::CANVAS_WIDTH, PetWindow::CANVAS_HEIGHT);
    root.winId();
    shape.watch_compositor();
    PetStateManager manager;
    PetWindow pet(&root, manager, {}, pictures.path());
    shape.attach(pet);

    shape.update();
    ASSERT_EQ(desktop.calls, std::vector<std::string>{c.first});
    EXPECT_EQ(desktop.last, c.translucent ? pet.input_region() : pet.drawn_region());
    EXPECT_FALSE(desktop.last.isEmpty());
    shape.update();  // unchanged: nothing sent again
    EXPECT_EQ(desktop.calls.size(), 1u);

    if (c.compositor_later) {
      desktop.calls.clear();
      desktop.set_compositor(*c.compositor_later);
      // A compositor that starts is given a moment to take the windows over.
      EXPECT_TRUE(run_until([&] { return desktop.calls.size() >= c.after_change.size(); }));
      EXPECT_EQ(desktop.calls, c.after_change);
      EXPECT_EQ(desktop.last, pet.drawn_region());
      EXPECT_TRUE(shape.uses_mask());
    }
  }
}

TEST(WindowShape, ADetachedShapeSendsNothing) {
  testing::TempDir pictures;
  RecordingDesktop desktop;
  QWidget root(nullptr, Qt::FramelessWindowHint | Qt::Tool);
  WindowShape shape(root, desktop);
  root.winId();
  shape.watch_compositor();
  PetStateManager manager;
  PetWindow pet(&root, manager, {}, pictures.path());
  shape.attach(pet);
  shape.detach();
  shape.update();
  desktop.set_compositor(false);
  manager.update(80);  // the pet redraws and reports its new pixels
  testing::run_events(50);
  EXPECT_TRUE(desktop.calls.empty());
}

}  // namespace
}  // namespace vexling
