#pragma once
// What the pet looks like at one level: colour, face, posture and effects. Pure data, so the
// painters stay free of level thresholds.

#include <QColor>

namespace vexling::artwork {

enum class Eyes { Content, Open, Glowing };  // Open eyes narrow with `lid`
enum class Mouth { Curve, Wavy, Teeth, Grin };

struct Look {
  int level = 0;
  QColor body;

  Eyes eyes = Eyes::Open;
  double lid = 0.0;        // 0 open .. 1 eye half covered by the upper lid
  double lid_slant = 0.0;  // 0 level lid .. 1 lid sloping hard towards the nose
  double eye_scale = 1.0;
  double brow = 0.0;  // 0 no eyebrows .. 1 eyebrows pulled hard down
  bool blush = false;

  Mouth mouth = Mouth::Curve;
  double smile = 0.0;  // Curve: +1 wide smile .. -1 frown; Teeth: how much the corners drop
  double mouth_width = 70.0;
  double mouth_height = 0.0;  // Teeth only

  double arm_raise = 0.0;  // 0 arms hanging loose .. 1 fists raised beside the head
  bool fists = false;
  bool shaking = false;   // motion lines round the fists
  double tie_tilt = 0.0;  // degrees; an angry pet's tie slips

  int veins = 0;
  int steam = 0;  // puffs on each side of the head
  bool flames = false;
  bool aura = false;  // dark glow, horns and dark flames
};

// The look for level 0, 10, ..., 100; any other value gets the look of level 0, as the level
// table does.
Look look_for_level(int level);

}  // namespace vexling::artwork
