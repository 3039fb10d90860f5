/*
 * Turns a grudge value into the pet's level, colour, size and label, and computes the frames that
 * animate it. The manager rounds nothing itself: the level comes from level_for_grudge, and its
 * row in GRUDGE_LEVELS supplies the looks. update and reset change the stored state and then call
 * the callbacks, while the frame generators are const and return a new list.
 */
#include "core/pet_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "config.h"

namespace vexling {
namespace {

// The row of a level the manager produced itself; anything else is a caller's bug that
// must not read past the table.
const GrudgeLevel& row_of(int level) {
  // Levels go in tens: 70 is row 7, while 75 would land on the same row by integer division and is
  // refused.
  if (level < 0 || level > 100 || level % 10 != 0) {
    throw std::out_of_range("not a grudge level: " + std::to_string(level));
  }
  return GRUDGE_LEVELS[static_cast<std::size_t>(level / 10)];
}

void require_steps(int steps, int minimum) {
  if (steps < minimum) throw std::invalid_argument("too few animation steps");
}

int hex_pair(std::string_view digits, std::size_t pos) {
  int value = 0;
  const char* first = digits.data() + pos;
  const auto [end, ec] = std::from_chars(first, first + 2, value, 16);
  // from_chars stops at the first character that is no hex digit without reporting an error: "4g"
  // gives 4 with end one short, so end must be checked too.
  if (ec != std::errc() || end != first + 2) {
    throw std::invalid_argument("not a colour: " + std::string(digits));
  }
  return value;
}

// is_pulse and shake_x keep their defaults; the pulse and shake generators set them afterwards.
AnimationFrame frame(std::string color, int size, int step, int total_steps) {
  AnimationFrame f;
  f.color = std::move(color);
  f.size = size;
  f.step = step;
  f.total_steps = total_steps;
  return f;
}

std::string rgb_to_hex(int r, int g, int b) {
  // Room for '#', six digits and the terminating NUL, which is enough while the parts stay within
  // 0 to 255.
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", r, g, b);
  return out;
}

}  // namespace

void PetStateManager::set_callbacks(StateCallback on_state_change, LevelCallback on_level_change) {
  _on_state_change = std::move(on_state_change);
  _on_level_change = std::move(on_level_change);
}

bool PetStateManager::update(double raw_grudge) {
  const int new_level = level_for_grudge(raw_grudge);
  const GrudgeLevel& row = row_of(new_level);
  const int old_level = _state.level;

  _state.level = new_level;
  _state.color = row.color;
  _state.size = row.size;
  _state.label = row.label;
  _state.raw_grudge = raw_grudge;

  // Both callbacks run after the state is complete, so they see the new values. The state callback
  // also runs when the level stays the same, because raw_grudge may still have moved.
  const bool changed = old_level != new_level;
  if (changed && _on_level_change) _on_level_change(old_level, new_level);
  if (_on_state_change) _on_state_change(_state);
  return changed;
}

void PetStateManager::reset() {
  const int old_level = _state.level;
  _state = PetState{};
  // A reset at level 0 is no level change, but the state callback still hears of it.
  if (old_level != 0 && _on_level_change) _on_level_change(old_level, 0);
  if (_on_state_change) _on_state_change(_state);
}

// Returns steps + 1 frames, since both the old and the new look are included.
std::vector<AnimationFrame> PetStateManager::generate_transition_frames(int old_level,
                                                                        int new_level,
                                                                        int steps) const {
  require_steps(steps, 1);
  const GrudgeLevel& from = row_of(old_level);
  const GrudgeLevel& to = row_of(new_level);
  const auto [r0, g0, b0] = _hex_to_rgb(std::string(from.color));
  const auto [r1, g1, b1] = _hex_to_rgb(std::string(to.color));

  std::vector<AnimationFrame> frames;
  frames.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double eased = t * t * (3 - 2 * t);  // smoothstep: slow start, slow end
    // The cast drops the fraction. From size 60 to 80 at t = 0.25, eased is 0.15625, so 63.125
    // becomes 63.
    const auto lerp = [eased](int a, int b) { return static_cast<int>(a + (b - a) * eased); };
    frames.push_back(frame(rgb_to_hex(lerp(r0, r1), lerp(g0, g1), lerp(b0, b1)),
                           lerp(from.size, to.size), i, steps));
  }
  return frames;
}

std::vector<AnimationFrame> PetStateManager::generate_pulse_frames(int base_size, int steps) const {
  // Two steps at least, so that half is not zero in the division below.
  require_steps(steps, 2);
  constexpr double PEAK = 15.0;
  const int half = steps / 2;

  std::vector<AnimationFrame> frames;
  frames.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    // Rises to 1 at half and falls back to 0 at the end. With 4 steps and base size 60 the sizes
    // are 60, 67, 75, 67, 60; an odd count gives the fall one step more.
    const double grow = i <= half ? static_cast<double>(i) / half
                                  : 1.0 - static_cast<double>(i - half) / (steps - half);
    AnimationFrame& f = frames.emplace_back(
        frame(_state.color, static_cast<int>(base_size + PEAK * grow), i, steps));
    f.is_pulse = true;
  }
  return frames;
}

std::vector<AnimationFrame> PetStateManager::generate_shake_frames(int steps) const {
  require_steps(steps, 1);
  constexpr double AMPLITUDE = 6.0;

  std::vector<AnimationFrame> frames;
  frames.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    // One full sine swing that fades out, so the last frame is back at 0. With 8 steps, step 2
    // gives 4.5, stored as 4, and step 6 gives -1.5, stored as -1.
    const double offset = AMPLITUDE * std::sin(2 * std::numbers::pi * t) * (1 - t);
    frames.push_back(frame(_state.color, _state.size, i, steps));
    frames.back().shake_x = static_cast<int>(offset);  // cut toward zero
  }
  return frames;
}

std::tuple<int, int, int> PetStateManager::_hex_to_rgb(const std::string& color) {
  const std::string_view digits =
      std::string_view(color).substr(std::min(color.find_first_not_of('#'), color.size()));
  if (digits.size() < 6) throw std::invalid_argument("not a colour: " + color);
  // Characters after the sixth are ignored. "#4CAF50" gives 76, 175, 80.
  return {hex_pair(digits, 0), hex_pair(digits, 2), hex_pair(digits, 4)};
}

}  // namespace vexling
