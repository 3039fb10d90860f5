#pragma once
// Plays a list of animation frames on the event loop: the first at once, each next one
// ANIMATION_DURATION_MS / frame count later, then the completion one interval after the
// last frame.

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <vector>

#include "core/pet_state.h"

namespace vexling {

class FramePlayer {
 public:
  using Draw = std::function<void(const AnimationFrame&)>;
  using Done = std::function<void()>;

  explicit FramePlayer(Draw draw);

  // Replaces whatever is playing. An empty list completes at once. A failing draw is
  // ignored; on_done may start the next sequence.
  void play(std::vector<AnimationFrame> frames, Done on_done);
  // Drops the pending frame (and with it the completion).
  void cancel();
  bool pending() const { return _timer.isActive(); }
  int interval_ms() const { return _interval_ms; }

 private:
  void advance();

  Draw _draw;
  std::vector<AnimationFrame> _frames;
  std::size_t _index = 0;
  Done _on_done;
  int _interval_ms = 0;
  // Due times count from the sequence start so a slow draw does not delay later frames.
  QElapsedTimer _started;
  qint64 _next_due_ms = 0;
  QTimer _timer;
};

}  // namespace vexling
