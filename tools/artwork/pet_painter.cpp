/*
 * Paints the pet from back to front, so later layers cover parts of earlier ones. draw_pet opens a
 * painter on a bitmap and passes it to paint_pet, which picks the layers from the Look and works
 * on other paint devices too. The layers share that painter, so the ones here that shift or rotate
 * the coordinates restore them before the next draws.
 */
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include "painting.h"

namespace vexling::artwork {

QColor outline_of(const QColor& fill) { return fill.darker(175); }

// A new QImage holds uninitialised pixels, hence the fill. Painting happens in premultiplied
// alpha, and the caller gets straight alpha.
QImage draw_pet(const Look& look) {
  QImage image(CANVAS, CANVAS, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  paint_pet(p, look);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

void paint_pet(QPainter& p, const Look& look) {
  p.setRenderHint(QPainter::Antialiasing);
  // The aura takes precedence: a look with both aura and flames set gets smoke and horns, not
  // orange fire.
  if (look.aura) {
    draw_aura(p);
    // Dark, half-transparent flames: smoke rather than fire.
    draw_flames(p, Qt::NoPen, QColor(0x4A, 0x14, 0x8C, 170), QColor(0xC2, 0x18, 0x5B, 140));
    draw_horns(p);
  } else if (look.flames) {
    const QColor fire(0xFF, 0x6D, 0x00);
    draw_flames(p, round_pen(fire.darker(135), 8), fire, QColor(0xFF, 0xD5, 0x4F));
  }
  draw_arms(p, look);
  draw_feet(p, look);
  draw_body(p, look);
  draw_tie(p, look);
  draw_face(p, look);
  draw_veins(p, look.veins);
  draw_steam(p, look.steam);
}

void draw_body(QPainter& p, const Look& look) {
  QRadialGradient shade(QPointF(200, 210), 330);
  shade.setColorAt(0.0, look.body.lighter(128));
  shade.setColorAt(0.5, look.body);
  shade.setColorAt(1.0, look.body.darker(122));
  p.setPen(round_pen(outline_of(look.body), OUTLINE));
  p.setBrush(shade);
  p.drawEllipse(BODY_CENTER, BODY_RX, BODY_RY);

  // A soft shine on the upper left makes the round body read as a ball.
  p.save();
  p.translate(180, 198);
  p.rotate(-28);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 80));
  p.drawEllipse(QPointF(0, 0), 52, 26);
  p.restore();
}

// Stubby arms stick out from behind the body. Raising them slides them up its side and
// tips them upwards, so angry fists read as shaken rather than as ears.
void draw_arms(QPainter& p, const Look& look) {
  // Angle on the body's ellipse: arm_raise 0 gives -32 degrees and 1 gives -16, both below the
  // middle.
  const double a = qDegreesToRadians(-32.0 + 16.0 * look.arm_raise);
  const QColor line = outline_of(look.body);
  for (const int side : {-1, 1}) {
    const QPointF rim(BODY_CENTER.x() + side * BODY_RX * std::cos(a),
                      BODY_CENTER.y() - BODY_RY * std::sin(a));
    // The ellipse's gradient rather than the line from its centre, so a resting arm stands square
    // to the rim. Its centre then lies 16 outside the rim.
    const QPointF normal(side * std::cos(a) / BODY_RX, -std::sin(a) / BODY_RY);
    const double outward = qRadiansToDegrees(std::atan2(normal.y(), normal.x()));
    p.save();
    p.translate(rim + normal / std::hypot(normal.x(), normal.y()) * 16);
    p.rotate(outward - side * 72.0 * look.arm_raise);
    p.setPen(round_pen(line, OUTLINE));
    p.setBrush(look.body.lighter(106));
    p.drawEllipse(QPointF(0, 0), 38, 28);
    if (look.fists) {
      // One curled-finger crease is all that survives scaling down.
      p.setBrush(Qt::NoBrush);
      p.setPen(round_pen(line, 7));
      p.drawArc(QRectF(4, -16, 24, 32), 110 * 16, 140 * 16);
    }
    if (look.shaking) {
      p.setBrush(Qt::NoBrush);
      p.setPen(round_pen(line, 7));
      // Qt counts arc angles in sixteenths of a degree. Radii 46 and 57 clear the arm's
      // half-length of 38.
      for (const double r : {46.0, 57.0})
        p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), -35 * 16, 70 * 16);
    }
    p.restore();
  }
}

void draw_feet(QPainter& p, const Look& look) {
  p.setPen(round_pen(outline_of(look.body), OUTLINE));
  p.setBrush(look.body.darker(112));
  for (const int side : {-1, 1}) p.drawEllipse(QPointF(256 + side * 74, 452), 50, 28);
}

void draw_tie(QPainter& p, const Look& look) {
  p.save();
  p.translate(256, 386);
  p.rotate(look.tie_tilt);
  const QColor navy(0x2E, 0x3A, 0x59);
  p.setPen(round_pen(INK, 7));
  p.setBrush(navy);
  QPainterPath blade;
  blade.moveTo(-11, 16);
  blade.lineTo(11, 16);
  blade.lineTo(22, 50);
  blade.lineTo(0, 66);
  blade.lineTo(-22, 50);
  blade.closeSubpath();
  p.drawPath(blade);
  // Drawn after the blade to hide its top edge: the blade starts at 16, the knot ends at 18.
  QPainterPath knot;
  knot.moveTo(-17, 0);
  knot.lineTo(17, 0);
  knot.lineTo(10, 18);
  knot.lineTo(-10, 18);
  knot.closeSubpath();
  p.setBrush(navy.lighter(130));
  p.drawPath(knot);
  p.restore();
}

}  // namespace vexling::artwork
