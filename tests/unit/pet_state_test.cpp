/*
 * Checks how a PetStateManager turns a raw grudge into a level with its colour, size and label,
 * which callbacks that fires, and which animation frames it builds. Callbacks run inside update()
 * and reset(), so a test can read what was recorded right after the call. Pulse and shake frames
 * take their colour from the current state, so those tests call update() first; transition frames
 * take both levels as arguments and work on a fresh manager. Expected frames are written out in
 * full, because the exact cut of fractions is part of what is checked.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/pet_state.h"

namespace vexling {
namespace {

std::vector<int> sizes_of(const std::vector<AnimationFrame>& frames) {
  std::vector<int> sizes;
  for (const auto& f : frames) sizes.push_back(f.size);
  return sizes;
}

// Records every notification, and what the state held while it ran.
struct Recorder {
  std::vector<std::string> calls;

  // The callbacks keep a pointer to this recorder and a reference to the manager, so both must
  // stay alive and in place for as long as the manager is updated.
  void attach(PetStateManager& manager) {
    manager.set_callbacks(
        [this](const PetState& s) { calls.push_back("state " + std::to_string(s.level)); },
        [this, &manager](int old_level, int new_level) {
          // Reading the manager from inside the callback shows whether the new state was stored
          // before the notification: "seen" would still show the old level if it were not.
          calls.push_back("level " + std::to_string(old_level) + "->" + std::to_string(new_level) +
                          " seen " + std::to_string(manager.state().level));
        });
  }
};

TEST(PetStateUpdate, DerivesTheRowAndKeepsTheRawGrudge) {
  struct Case {
    double grudge;
    int level;
    const char* color;
    int size;
    const char* label;
  };
  // Levels are the grudge in tens, halves going to the even ten, then held within 0 to 100: 25.0
  // is 2.5 tens and gives 20, 35.0 is 3.5 tens and gives 40, -3.0 gives 0 and 104.9 gives 100.
  const Case cases[] = {
      {5.0, 0, "#4CAF50", 60, "平静"},          {25.0, 20, "#9CCC65", 70, "有点烦"},
      {35.0, 40, "#FFC107", 80, "明显烦躁"},    {-3.0, 0, "#4CAF50", 60, "平静"},
      {104.9, 100, "#880E4F", 110, "彻底黑化"}, {54.0, 50, "#FF9800", 85, "相当生气"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grudge);
    PetStateManager manager;
    // A new manager starts at level 0, so update() returns false for the cases that end there: it
    // reports a change of level, not of grudge.
    EXPECT_EQ(manager.update(c.grudge), c.level != 0);
    const PetState& s = manager.state();
    EXPECT_EQ(s.level, c.level);
    EXPECT_EQ(s.color, c.color);
    EXPECT_EQ(s.size, c.size);
    EXPECT_EQ(s.label, c.label);
    EXPECT_DOUBLE_EQ(s.raw_grudge, c.grudge) << "kept unrounded and unclamped";
  }
}

TEST(PetStateUpdate, NotifiesLevelChangeFirstWithTheNewStateInPlace) {
  PetStateManager manager;
  Recorder rec;
  rec.attach(manager);

  EXPECT_TRUE(manager.update(30.0));
  // 33.0 still rounds to level 30, so there is no level call, yet the state callback runs because
  // the raw grudge moved. That is the second "state 30" below.
  EXPECT_FALSE(manager.update(33.0));
  EXPECT_TRUE(manager.update(50.0));
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"level 0->30 seen 30", "state 30", "state 30",
                                                 "level 30->50 seen 50", "state 50"}));
}

TEST(PetStateReset, NotifiesLevelChangeOnlyWhenTheLevelWasNotZero) {
  PetStateManager manager;
  manager.update(42.5);  // before any callback: changes the state silently
  Recorder rec;
  rec.attach(manager);

  manager.reset();
  EXPECT_EQ(manager.state().level, 0);
  EXPECT_EQ(manager.state().color, "#4CAF50");
  EXPECT_EQ(manager.state().size, 60);
  EXPECT_EQ(manager.state().label, "平静");
  EXPECT_EQ(manager.state().raw_grudge, 0.0);
  // The level is already 0 by now, so this reset adds just the last "state 0".
  manager.reset();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"level 40->0 seen 0", "state 0", "state 0"}));
}

TEST(PetStateCallbacks, EmptyCallbacksAreSkippedAndASecondCallReplacesBoth) {
  PetStateManager manager;
  int level_calls = 0;
  manager.set_callbacks(nullptr, [&](int, int) { ++level_calls; });
  EXPECT_TRUE(manager.update(20.0));
  EXPECT_EQ(level_calls, 1);

  int state_calls = 0;
  manager.set_callbacks([&](const PetState&) { ++state_calls; }, nullptr);
  // The level goes from 20 to 70, which would have raised level_calls had the earlier callback
  // survived the second set_callbacks().
  EXPECT_TRUE(manager.update(70.0));
  EXPECT_EQ(level_calls, 1);
  EXPECT_EQ(state_calls, 1);
}

TEST(PetStateCallbacks, ACallbackErrorReachesTheCaller) {
  PetStateManager manager;
  manager.set_callbacks([](const PetState&) { throw std::runtime_error("window gone"); }, nullptr);
  EXPECT_THROW(manager.update(10.0), std::runtime_error);
  // The state is stored before the callbacks run, so an exception from one does not undo the
  // update.
  EXPECT_EQ(manager.state().level, 10);
}

TEST(TransitionFrames, EasesSizeAndColourFromOldToNewLevel) {
  const PetStateManager manager;
  const auto frames = manager.generate_transition_frames(0, 10);
  ASSERT_EQ(frames.size(), 16u);
  // Fifteen steps give sixteen frames, both ends included. The size moves slowly at the ends and
  // faster in the middle, and fractions are cut, so 65 appears in the last frame alone.
  EXPECT_EQ(sizes_of(frames),
            (std::vector<int>{60, 60, 60, 60, 60, 61, 61, 62, 62, 63, 63, 64, 64, 64, 64, 65}));
  // Blended colours are written in lower case, even at the ends, where the state's own colour has
  // capitals.
  EXPECT_EQ(frames.front().color, "#4caf50");
  EXPECT_EQ(frames.back().color, "#66bb6a");
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(frames[i].step, i);
    EXPECT_EQ(frames[i].total_steps, 15);
    EXPECT_FALSE(frames[i].is_pulse);
    EXPECT_FALSE(frames[i].shake_x.has_value());
  }
}

TEST(TransitionFrames, CutsFractionsInBothDirections) {
  const PetStateManager manager;
  struct Case {
    int from, to;
    std::vector<std::string> colors;
    std::vector<int> sizes;
  };
  // Halfway (eased 0.5): 62.5 px and the channel midpoints drop their fractions.
  const Case cases[] = {
      {0, 10, {"#4caf50", "#59b55d", "#66bb6a"}, {60, 62, 65}},
      {10, 0, {"#66bb6a", "#59b55d", "#4caf50"}, {65, 62, 60}},
      {90, 100, {"#b71c1c", "#9f1535", "#880e4f"}, {105, 107, 110}},
  };
  for (const auto& c : cases) {
    const auto frames = manager.generate_transition_frames(c.from, c.to, 2);
    std::vector<std::string> colors;
    for (const auto& f : frames) colors.push_back(f.color);
    EXPECT_EQ(colors, c.colors) << c.from << "->" << c.to;
    EXPECT_EQ(sizes_of(frames), c.sizes) << c.from << "->" << c.to;
  }
}

TEST(TransitionFrames, ALevelToItselfGivesIdenticalFrames) {
  const PetStateManager manager;
  const auto frames = manager.generate_transition_frames(50, 50);
  ASSERT_EQ(frames.size(), 16u);
  for (const auto& f : frames) {
    EXPECT_EQ(f.color, "#ff9800");
    EXPECT_EQ(f.size, 85);
  }
}

TEST(PulseFrames, RisesFifteenPixelsAndFallsBackInTheStateColour) {
  PetStateManager manager;
  manager.update(100.0);
  struct Case {
    int base, steps;
    std::vector<int> sizes;
  };
  // The rise takes steps / 2 frames in whole numbers and the fall takes the rest. With 5 steps it
  // rises in 2, through 67.5 cut to 67, and falls in 3 by 5 pixels each.
  const Case cases[] = {
      {60, 6, {60, 65, 70, 75, 70, 65, 60}},
      {110, 6, {110, 115, 120, 125, 120, 115, 110}},
      {60, 5, {60, 67, 75, 70, 65, 60}},  // odd: the peak comes at steps / 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "base " << c.base << ", " << c.steps << " steps");
    const auto frames = manager.generate_pulse_frames(c.base, c.steps);
    EXPECT_EQ(sizes_of(frames), c.sizes);
    for (const auto& f : frames) {
      EXPECT_TRUE(f.is_pulse);
      EXPECT_EQ(f.color, "#880E4F");
      EXPECT_EQ(f.total_steps, c.steps);
    }
  }
}

TEST(ShakeFrames, DampedOffsetsCutTowardZero) {
  PetStateManager manager;
  manager.update(30.0);
  const auto frames = manager.generate_shake_frames();
  std::vector<int> offsets;
  for (const auto& f : frames) {
    // An assertion rather than an expectation, since the next line reads the optional and must not
    // do so when it is empty.
    ASSERT_TRUE(f.shake_x.has_value());
    offsets.push_back(*f.shake_x);
    EXPECT_EQ(f.color, "#CDDC39");
    EXPECT_EQ(f.size, 75);
    EXPECT_FALSE(f.is_pulse);
  }
  EXPECT_EQ(offsets, (std::vector<int>{0, 3, 4, 2, 0, -1, -1, 0, 0}));
}

TEST(HexToRgb, SkipsLeadingHashesAndRejectsWhatIsNoColour) {
  using Rgb = std::tuple<int, int, int>;
  EXPECT_EQ(PetStateManager::_hex_to_rgb("#4CAF50"), (Rgb{76, 175, 80}));
  EXPECT_EQ(PetStateManager::_hex_to_rgb("##ff9800"), (Rgb{255, 152, 0}));
  EXPECT_EQ(PetStateManager::_hex_to_rgb("66bb6a"), (Rgb{102, 187, 106}));
  // "#1-2345" has six characters after the hash, so a length check lets it through; a number
  // parser that stops at the first bad character would read "1-" as 1.
  for (const char* bad : {"", "#", "#12345", "#zz0000", "#1-2345"}) {
    EXPECT_THROW(PetStateManager::_hex_to_rgb(bad), std::invalid_argument) << bad;
  }
}

TEST(FrameGenerators, RefuseInputsThatWouldReadOutsideTheTableOrDivideByZero) {
  const PetStateManager manager;
  // 55 lies within the range but is no row of the table, so a range check alone would not refuse
  // it.
  EXPECT_THROW(manager.generate_transition_frames(0, 55), std::out_of_range);
  EXPECT_THROW(manager.generate_transition_frames(-10, 0), std::out_of_range);
  EXPECT_THROW(manager.generate_transition_frames(0, 10, 0), std::invalid_argument);
  // A pulse of one step would have a rise of 1 / 2 = 0 steps to divide by.
  EXPECT_THROW(manager.generate_pulse_frames(60, 1), std::invalid_argument);
  EXPECT_THROW(manager.generate_shake_frames(0), std::invalid_argument);
}

}  // namespace
}  // namespace vexling
