// Quiet mode over a real pet window, with the full-screen answer driven by the test.
#include "app/quiet_mode.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

#include "support/temp_dir.h"
#include "ui/comfort_bubble.h"
#include "ui/pet_window.h"
#include "ui_test_support.h"

namespace vexling {
namespace {

using testing::run_until;

// Stands in for the window system: the test says when a full-screen window comes and goes.
class DrivenWatch final : public platform::FullscreenWatch {
 public:
  explicit DrivenWatch(Changed* report) : _report(report) {}
  bool start(QWindow&, Changed on_change) override {
    *_report = std::move(on_change);
    return true;
  }

 private:
  Changed* _report;
};

class QuietModeTest : public ::testing::Test {
 protected:
  QuietModeTest()
      : root(nullptr, Qt::FramelessWindowHint | Qt::Tool),
        pet(&root, manager, {}, temp.path()),
        desktop(platform::make_null_desktop()),
        quiet(root, pet, *desktop, std::make_unique<DrivenWatch>(&fullscreen)) {
    root.resize(PetWindow::CANVAS_WIDTH, PetWindow::CANVAS_HEIGHT);
    root.show();
    quiet.start();
  }
  // The text of the bubble that is up, or empty.
  std::string bubble() const {
    std::string text;
    if (pet.comfort_window() != nullptr) {
      for (const std::string& line : pet.comfort_window()->lines()) text += line;
    }
    return text;
  }

  testing::TempDir temp;  // no pictures: the pet is a disc
  QWidget root;
  PetStateManager manager;
  PetWindow pet;
  platform::FullscreenWatch::Changed fullscreen;
  std::unique_ptr<platform::Desktop> desktop;
  QuietMode quiet;
};

TEST_F(QuietModeTest, HidesThePetHoldsItsBubblesAndShowsThemInOrderWhenItReturns) {
  ASSERT_TRUE(fullscreen);
  quiet.show_bubble("先来的", 5000);
  EXPECT_EQ(bubble(), "先来的");

  fullscreen(true);
  EXPECT_FALSE(root.isVisible());
  EXPECT_EQ(bubble(), "");  // the open one goes with the pet
  quiet.show_bubble("第一条", 100);
  quiet.show_bubble("第二条", 100);
  EXPECT_EQ(bubble(), "");

  fullscreen(false);
  EXPECT_TRUE(root.isVisible());
  EXPECT_EQ(bubble(), "第一条");
  // One after another, each for its time; a new one waits behind those still held.
  quiet.show_bubble("第三条", 5000);
  EXPECT_TRUE(run_until([&] { return bubble() == "第二条"; }));
  EXPECT_TRUE(run_until([&] { return bubble() == "第三条"; }));
  quiet.show_bubble("第四条", 5000);
  EXPECT_EQ(bubble(), "第四条");  // nothing held any more: at once
}

TEST_F(QuietModeTest, TurnedOffThePetStaysAndTurnedOnAgainItFollowsTheWindow) {
  quiet.set_enabled(false);
  fullscreen(true);
  EXPECT_TRUE(root.isVisible());
  quiet.show_bubble("照常", 5000);
  EXPECT_EQ(bubble(), "照常");

  quiet.set_enabled(true);  // the full-screen window is still there
  EXPECT_FALSE(root.isVisible());
  EXPECT_TRUE(quiet.quiet());
  quiet.show_bubble("等着", 5000);
  quiet.set_enabled(false);
  EXPECT_TRUE(root.isVisible());
  EXPECT_EQ(bubble(), "等着");
}

}  // namespace
}  // namespace vexling
