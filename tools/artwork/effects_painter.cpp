/*
 * Paints the effects round the pet's body: aura, flames, horns, anger marks and steam. Shapes are
 * placed relative to the body ellipse or at fixed canvas points; y grows downwards, so the sine of
 * an angle is negated to point up. Pen and brush stay changed after most calls, so whatever is
 * painted next must set its own; draw_aura also changes the coordinate system and restores
 * everything.
 */
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <array>

#include "painting.h"

namespace vexling::artwork {

namespace {

// The vector must not be zero, as its length is the divisor.
QPointF unit(const QPointF& v) { return v / std::hypot(v.x(), v.y()); }

// Flame tongues rooted just inside the upper half of the body, leaning upwards.
QPainterPath flame_tongues(double scale) {
  constexpr std::array<double, 9> HEIGHTS{72, 100, 84, 118, 96, 118, 84, 100, 72};
  QPainterPath all;
  for (std::size_t i = 0; i < HEIGHTS.size(); ++i) {
    // Spreads nine roots evenly from 12 to 168 degrees, 19.5 apart; the fifth stands at 90, right
    // above the centre.
    const double a = qDegreesToRadians(12.0 + 156.0 * i / (HEIGHTS.size() - 1));
    const QPointF base(BODY_CENTER.x() + (BODY_RX - 14) * std::cos(a),
                       BODY_CENTER.y() - (BODY_RY - 14) * std::sin(a));
    // The normal of an ellipse is not the line from its centre, hence the division by each radius.
    const QPointF normal = unit(QPointF(std::cos(a) / BODY_RX, -std::sin(a) / BODY_RY));
    const QPointF dir = unit(normal * 0.55 + QPointF(0, -0.45));
    // A quarter turn of dir: for a tongue pointing straight up it points right. The root reaches w
    // to both sides, so it is 80 wide at full scale.
    const QPointF across(-dir.y(), dir.x());
    const double h = HEIGHTS[i] * scale;
    const double w = 40 * scale;
    // Neighbouring tips bend opposite ways.
    const double curl = (i % 2 == 0 ? 10 : -10) * scale;
    const QPointF tip = base + dir * h + across * curl;
    QPainterPath tongue;
    tongue.moveTo(base - across * w);
    tongue.quadTo(base - across * w * 0.9 + dir * h * 0.6, tip);
    tongue.quadTo(base + across * w * 0.9 + dir * h * 0.5, base + across * w);
    tongue.closeSubpath();
    all = all.united(tongue);
  }
  // Join the tongues along the upper body only, so no rim of fire shows round the feet.
  QPainterPath root;
  root.addEllipse(BODY_CENTER, BODY_RX + 6 * scale, BODY_RY + 6 * scale);
  QPainterPath upper;
  upper.addRect(0, 0, CANVAS, BODY_CENTER.y() + 40);
  return all.united(root.intersected(upper));
}

QPainterPath puff(const QPointF& c, double r) {
  QPainterPath cloud;
  // Uniting the three lobes gives one outline, so the pen draws no lines inside the cloud.
  cloud.addEllipse(c, r, r * 0.85);
  QPainterPath part;
  part.addEllipse(c + QPointF(-r * 0.75, r * 0.25), r * 0.62, r * 0.55);
  cloud = cloud.united(part);
  part = QPainterPath();
  part.addEllipse(c + QPointF(r * 0.75, r * 0.25), r * 0.62, r * 0.55);
  return cloud.united(part);
}

// The cross-shaped anger mark: four curved strokes bowing towards one centre.
void draw_vein(QPainter& p, const QPointF& c, double s) {
  QPainterPath mark;
  for (const double deg : {45.0, 135.0, 225.0, 315.0}) {
    auto at = [&](double d, double r) {
      const double a = qDegreesToRadians(d);
      return c + QPointF(std::cos(a), -std::sin(a)) * r * s;
    };
    // Each stroke spans 64 degrees at radius 30, and its control point at radius 10 pulls the
    // middle in to about 18.
    mark.moveTo(at(deg - 32, 30));
    mark.quadTo(at(deg, 10), at(deg + 32, 30));
  }
  p.setBrush(Qt::NoBrush);
  // The wider white stroke goes first and leaves a rim of 4.5 on each side of the dark one.
  p.setPen(round_pen(Qt::white, 19 * s));
  p.drawPath(mark);
  p.setPen(round_pen(QColor(0x8E, 0x00, 0x10), 10 * s));
  p.drawPath(mark);
}

}  // namespace

void draw_aura(QPainter& p) {
  p.save();
  p.translate(BODY_CENTER);
  // Scaling after the move flattens the glow about the body's centre, not the canvas corner.
  p.scale(1.0, 0.82);
  QRadialGradient glow(QPointF(0, 0), 236);
  glow.setColorAt(0.0, QColor(0x2A, 0x06, 0x20, 240));
  glow.setColorAt(0.7, QColor(0x4A, 0x0E, 0x4E, 200));
  glow.setColorAt(0.86, QColor(0x6A, 0x1B, 0x9A, 110));
  glow.setColorAt(1.0, QColor(0x6A, 0x1B, 0x9A, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(0, 0), 236, 236);
  p.restore();
}

void draw_flames(QPainter& p, const QPen& edge, const QColor& outer, const QColor& inner) {
  p.setPen(edge);
  p.setBrush(outer);
  p.drawPath(flame_tongues(1.0));
  p.setPen(Qt::NoPen);
  p.setBrush(inner);
  // The smaller scale keeps the same roots but shortens and narrows the tongues, so the outer
  // colour shows round them.
  p.drawPath(flame_tongues(0.62));
}

void draw_horns(QPainter& p) {
  const QColor horn(0x2A, 0x0A, 0x1E);
  p.setPen(round_pen(horn.darker(160), 9));
  p.setBrush(horn);
  for (const int side : {-1, 1}) {
    // Multiplying the offsets by side mirrors one horn into the other.
    const double x = BODY_CENTER.x() + side * 92;
    QPainterPath h;
    h.moveTo(x - side * 30, 178);
    h.quadTo(x - side * 4, 130, x + side * 30, 92);
    h.quadTo(x + side * 26, 140, x + side * 34, 190);
    h.closeSubpath();
    p.drawPath(h);
  }
}

void draw_veins(QPainter& p, int count) {
  const std::array<std::pair<QPointF, double>, 2> spots{{{{352, 196}, 1.0}, {{168, 214}, 0.78}}};
  // A count above two still draws two marks; with one, the right-hand spot is used.
  for (int i = 0; i < count && i < int(spots.size()); ++i)
    draw_vein(p, spots[i].first, spots[i].second);
}

void draw_steam(QPainter& p, int puffs) {
  p.setPen(round_pen(QColor(0x9E, 0x9E, 0x9E), 8));
  p.setBrush(QColor(0xFA, 0xFA, 0xFA));
  for (const int side : {-1, 1}) {
    // Goes from the farthest puff to the nearest, so the larger near ones lie on top. With three
    // puffs the radii are 22, 27 and 32.
    for (int k = puffs - 1; k >= 0; --k) {
      const QPointF c(BODY_CENTER.x() + side * (160 + 15 * k), 146 - 44 * k);
      p.drawPath(puff(c, 32 - 5 * k));
    }
  }
}

}  // namespace vexling::artwork
