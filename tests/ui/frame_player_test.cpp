/*
 * Plays frame lists on the real clock and event loop and records what reaches the draw and
 * completion callbacks. play() draws the first frame itself; run_until() and run_events() let the
 * timer deliver the rest. Times are checked against lower bounds, so a slow machine does not fail
 * them.
 */
#include "ui/frame_player.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <stdexcept>
#include <vector>

#include "ui_test_support.h"

namespace vexling {
namespace {

// The size, 60 + i, identifies a frame in the draw callback.
std::vector<AnimationFrame> frames(int count) {
  std::vector<AnimationFrame> list;
  for (int i = 0; i < count; ++i) {
    AnimationFrame frame;
    frame.color = "#000000";
    frame.size = 60 + i;
    frame.step = i;
    frame.total_steps = count - 1;
    list.push_back(frame);
  }
  return list;
}

TEST(FramePlayer, DrawsEveryFrameOnItsDueTimeThenCompletes) {
  struct Case {
    int count;
    int interval;
  };
  // The intervals fit 400 ms divided by the count and rounded down: 400 / 16 = 25, 400 / 7 = 57.
  for (const Case& c : {Case{16, 25}, Case{7, 57}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " frames");
    QElapsedTimer clock;
    std::vector<int> sizes;
    std::vector<qint64> times;
    FramePlayer player([&](const AnimationFrame& f) {
      sizes.push_back(f.size);
      times.push_back(clock.elapsed());
    });
    qint64 done_at = -1;
    clock.start();
    player.play(frames(c.count), [&] { done_at = clock.elapsed(); });
    EXPECT_EQ(player.interval_ms(), c.interval);
    EXPECT_EQ(sizes.size(), 1u);  // the first frame at once
    ASSERT_TRUE(testing::run_until([&] { return done_at >= 0; }));
    ASSERT_EQ(int(sizes.size()), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(sizes[i], 60 + i);
      EXPECT_GE(times[i], i * c.interval) << i;  // never early
    }
    // The last frame keeps its interval too: the sixteenth is due at 375 ms, completion at 400.
    EXPECT_GE(done_at, c.count * c.interval);
    EXPECT_FALSE(player.pending());
  }
}

TEST(FramePlayer, PlayReplacesACurrentSequenceAndCancelDropsItsCompletion) {
  std::vector<int> sizes;
  FramePlayer player([&](const AnimationFrame& f) { sizes.push_back(f.size); });
  std::vector<const char*> completed;
  player.play(frames(16), [&] { completed.push_back("first"); });
  testing::run_events(60);
  player.play(frames(2), [&] { completed.push_back("second"); });
  ASSERT_TRUE(testing::run_until([&] { return !completed.empty(); }));
  // Longer than the whole first sequence, so a completion it still owed would show up.
  testing::run_events(450);
  EXPECT_EQ(completed, std::vector<const char*>{"second"});
  EXPECT_EQ(sizes.back(), 61);

  player.play(frames(3), [&] { completed.push_back("third"); });
  player.cancel();
  testing::run_events(200);
  EXPECT_EQ(completed.size(), 1u);
}

TEST(FramePlayer, FailingDrawsAreSkippedAndEmptyListsCompleteAtOnce) {
  int draws = 0;
  FramePlayer player([&](const AnimationFrame& f) {
    ++draws;
    // The second of three frames fails; the third must still be drawn and the completion still
    // run.
    if (f.step == 1) throw std::runtime_error("bad frame");
  });
  bool done = false;
  player.play(frames(3), [&] { done = true; });
  ASSERT_TRUE(testing::run_until([&] { return done; }));
  EXPECT_EQ(draws, 3);

  done = false;
  player.play({}, [&] { done = true; });
  // No events are processed after play(), so the completion must have run inside it.
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace vexling
