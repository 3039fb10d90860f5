#include "ui/frame_player.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "config.h"

namespace vexling {

FramePlayer::FramePlayer(Draw draw) : _draw(std::move(draw)) {
  _timer.setSingleShot(true);
  _timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&_timer, &QTimer::timeout, [this] { advance(); });
}

void FramePlayer::play(std::vector<AnimationFrame> frames, Done on_done) {
  cancel();
  _frames = std::move(frames);
  _on_done = std::move(on_done);
  _index = 0;
  _interval_ms = ANIMATION_DURATION_MS / int(std::max<std::size_t>(_frames.size(), 1));
  _started.start();
  _next_due_ms = 0;
  advance();
}

void FramePlayer::cancel() {
  _timer.stop();
  _on_done = nullptr;
}

void FramePlayer::advance() {
  // Windows timers can fire up to a millisecond before their time: wait out the rest, so that
  // no frame and no completion comes early.
  if (const qint64 left = _next_due_ms - _started.elapsed(); left > 0) {
    _timer.start(int(left));
    return;
  }
  if (_index >= _frames.size()) {
    Done done = std::exchange(_on_done, nullptr);
    if (done) done();
    return;
  }
  try {
    _draw(_frames[_index]);
  } catch (const std::exception&) {
    // A frame that cannot be drawn is skipped; the sequence goes on.
  }
  ++_index;
  _next_due_ms += _interval_ms;
  _timer.start(int(std::max<qint64>(0, _next_due_ms - _started.elapsed())));
}

}  // namespace vexling
