#pragma once
// The pet's visual state (level, colour, size, label) and the frame sequences with which
// the window animates a level change.

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vexling {

struct PetState {
  int level = 0;
  std::string color = "#4CAF50";
  int size = 60;
  std::string label = "平静";
  double raw_grudge = 0.0;
};

struct AnimationFrame {
  std::string color;  // "#rrggbb"
  int size = 0;
  int step = 0;
  int total_steps = 0;
  bool is_pulse = false;
  std::optional<int> shake_x;  // only on shake frames
};

class PetStateManager {
 public:
  using StateCallback = std::function<void(const PetState&)>;
  using LevelCallback = std::function<void(int old_level, int new_level)>;

  PetStateManager() = default;

  const PetState& state() const { return _state; }
  void set_callbacks(StateCallback on_state_change, LevelCallback on_level_change);

  // Sets the state from a grudge value; returns whether the level changed. Notifies the
  // level change first, then the state change.
  bool update(double raw_grudge);
  void reset();

  std::vector<AnimationFrame> generate_transition_frames(int old_level, int new_level,
                                                         int steps = 15) const;
  std::vector<AnimationFrame> generate_pulse_frames(int base_size, int steps = 6) const;
  std::vector<AnimationFrame> generate_shake_frames(int steps = 8) const;

  static std::tuple<int, int, int> _hex_to_rgb(const std::string& color);

 private:
  PetState _state;
  StateCallback _on_state_change;
  LevelCallback _on_level_change;
};

}  // namespace vexling
