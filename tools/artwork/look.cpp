/*
 * Sets out how the pet looks at each level. look_for_level starts from calm, which joins the
 * defaults of Look with the level's colour from the configuration, and the matching case then
 * changes single fields. What a case doesn't name keeps its default, such as open eyes or a curved
 * mouth.
 */
#include "look.h"

#include <string>

#include "config.h"

namespace vexling::artwork {

namespace {

Look calm(int level) {
  Look look;
  look.level = level;
  look.body = QColor(QString::fromStdString(std::string(grudge_level(level).color)));
  return look;
}

}  // namespace

Look look_for_level(int level) {
  Look l = calm(level);
  switch (level) {
    case 0:
      l.eyes = Eyes::Content;
      l.smile = 1.0;
      l.mouth_width = 84;
      l.blush = true;
      break;
    case 10:
      l.smile = -0.12;
      l.mouth_width = 52;
      break;
    case 20:
      l.lid = 0.35;
      l.smile = -0.35;
      l.mouth_width = 56;
      break;
    case 30:
      l.lid = 0.4;
      l.lid_slant = 0.35;
      l.brow = 0.35;
      l.smile = -0.6;
      l.mouth_width = 60;
      l.arm_raise = 0.05;
      break;
    case 40:
      l.lid = 0.42;
      l.lid_slant = 0.65;
      l.brow = 0.65;
      // The wavy mouth takes its shape from the width alone, so no smile is set.
      l.mouth = Mouth::Wavy;
      l.mouth_width = 70;
      l.arm_raise = 0.12;
      l.fists = true;
      break;
    case 50:
      l.lid = 0.45;
      l.lid_slant = 0.85;
      l.brow = 0.85;
      l.mouth = Mouth::Teeth;
      // For teeth a positive smile pulls the corners down, so it grows with anger here, unlike for
      // the curved mouth.
      l.smile = 0.2;
      l.mouth_width = 92;
      l.mouth_height = 40;
      l.arm_raise = 0.3;
      l.fists = true;
      l.veins = 1;
      break;
    case 60:
      l.lid = 0.48;
      l.lid_slant = 1.0;
      l.brow = 1.0;
      // From here to level 90 the eyes shrink step by step, from 0.92 to 0.8.
      l.eye_scale = 0.92;
      l.mouth = Mouth::Teeth;
      l.smile = 0.35;
      l.mouth_width = 104;
      l.mouth_height = 46;
      l.arm_raise = 0.42;
      l.fists = true;
      l.veins = 1;
      l.tie_tilt = 4;
      break;
    case 70:
      l.lid = 0.5;
      l.lid_slant = 1.0;
      l.brow = 1.0;
      l.eye_scale = 0.88;
      l.mouth = Mouth::Teeth;
      l.smile = 0.45;
      l.mouth_width = 112;
      l.mouth_height = 52;
      l.arm_raise = 0.58;
      l.fists = true;
      l.veins = 1;
      l.steam = 2;
      l.tie_tilt = 8;
      break;
    case 80:
      l.lid = 0.52;
      l.lid_slant = 1.0;
      l.brow = 1.0;
      l.eye_scale = 0.84;
      l.mouth = Mouth::Teeth;
      l.smile = 0.55;
      l.mouth_width = 120;
      l.mouth_height = 58;
      l.arm_raise = 0.75;
      l.fists = true;
      l.shaking = true;
      l.veins = 2;
      l.steam = 3;
      l.tie_tilt = 12;
      break;
    case 90:
      l.lid = 0.55;
      l.lid_slant = 1.0;
      l.brow = 1.0;
      l.eye_scale = 0.8;
      l.mouth = Mouth::Teeth;
      l.smile = 0.65;
      l.mouth_width = 128;
      l.mouth_height = 66;
      l.arm_raise = 1.0;
      l.fists = true;
      l.shaking = true;
      l.veins = 2;
      // Flames take the place of steam, which stays at 0.
      l.flames = true;
      l.tie_tilt = 18;
      break;
    case 100:
      l.eyes = Eyes::Glowing;
      l.lid = 0.5;
      l.lid_slant = 1.0;
      l.brow = 1.0;
      l.mouth = Mouth::Grin;
      l.mouth_width = 150;
      l.arm_raise = 0.2;
      l.fists = true;
      l.aura = true;
      // The opposite sign tips the tie to the other side than at levels 60 to 90.
      l.tie_tilt = -22;
      break;
    default:
      // Starts over with level 0, because l already carries the unknown level. Level 0 has its own
      // case, so the call goes one step deep.
      return look_for_level(0);
  }
  return l;
}

}  // namespace vexling::artwork
