/*
 * Paints the blush, eyes, eyebrows and mouth that a Look describes, in canvas units with the
 * face's middle at x 256 and y growing downwards. draw_face is the way in: it works in that order,
 * so later parts lie over earlier ones, and picks one painter for the kind of eyes and one for the
 * kind of mouth. Each painter sets the pen and brush it needs, and clipping is kept between save
 * and restore, so it does not leak into the next part.
 */
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include "painting.h"

namespace vexling::artwork {

namespace {

constexpr double EYE_Y = 272;
constexpr double EYE_DX = 64;
constexpr double EYE_RX = 23;
constexpr double EYE_RY = 31;
constexpr double MOUTH_Y = 346;

// The point at t on the curve that quadTo draws from a to b with control point c: t 0 gives a, 1
// gives b, and 0.5 gives a quarter of a, half of c and a quarter of b. The grin uses it to set
// teeth along its edges.
QPointF quad_at(const QPointF& a, const QPointF& c, const QPointF& b, double t) {
  const double u = 1 - t;
  return u * u * a + 2 * u * t * c + t * t * b;
}

// side: -1 left eye, +1 right eye. The upper lid slopes down towards the nose.
QPainterPath eye_shape(const Look& look, double cx, int side) {
  const double rx = EYE_RX * look.eye_scale;
  const double ry = EYE_RY * look.eye_scale;
  QPainterPath eye;
  eye.addEllipse(QPointF(cx, EYE_Y), rx, ry);
  if (look.lid <= 0) return eye;
  // A lid of 0 lies at the eye's top and 1 at its centre; 0.5 at full scale gives 272 - 31 + 15.5
  // = 256.5.
  const double top = EYE_Y - ry + look.lid * ry;
  // For the left eye the slope is positive, so the lid sinks towards larger x, where the nose is;
  // the right eye mirrors it.
  const double slope = -side * 0.6 * look.lid_slant;
  auto lid_y = [&](double x) { return top + slope * (x - cx); };
  QPolygonF below;
  // The area below the lid line reaches two radii to the sides and downwards, so the lid alone
  // cuts the ellipse.
  below << QPointF(cx - 2 * rx, lid_y(cx - 2 * rx)) << QPointF(cx + 2 * rx, lid_y(cx + 2 * rx))
        << QPointF(cx + 2 * rx, EYE_Y + 2 * ry) << QPointF(cx - 2 * rx, EYE_Y + 2 * ry);
  QPainterPath keep;
  keep.addPolygon(below);
  return eye.intersected(keep);
}

void draw_dark_eye(QPainter& p, const Look& look, double cx, int side) {
  const QPainterPath eye = eye_shape(look, cx, side);
  p.setPen(Qt::NoPen);
  p.setBrush(INK);
  p.drawPath(eye);
  // The shine sits in the visible part of the eye, also under a heavy lid.
  p.save();
  p.setClipPath(eye);
  p.setBrush(Qt::white);
  const double s = look.eye_scale;
  // The usual place is 12 above the eye's centre. With a level lid of 0.5 at full scale the
  // visible part starts at 256.5, so the shine moves from 260 down to 267.5.
  const double shine_y = std::max(EYE_Y - 12 * s, eye.boundingRect().top() + 11 * s);
  p.drawEllipse(QPointF(cx - 7 * s, shine_y), 8 * s, 8 * s);
  p.drawEllipse(QPointF(cx + 8 * s, EYE_Y + 13 * s), 4 * s, 4 * s);
  p.restore();
}

void draw_glowing_eye(QPainter& p, const Look& look, double cx, int side) {
  QRadialGradient glow(QPointF(cx, EYE_Y + 6), 62);
  glow.setColorAt(0.0, QColor(255, 64, 129, 190));
  glow.setColorAt(1.0, QColor(255, 64, 129, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  // The halo fades to nothing exactly at this circle's edge and is not cut by the lid; the core
  // below is.
  p.drawEllipse(QPointF(cx, EYE_Y + 6), 62, 62);

  QRadialGradient core(QPointF(cx, EYE_Y + 8), 26);
  core.setColorAt(0.0, QColor(0xFF, 0xFD, 0xE7));
  core.setColorAt(0.55, QColor(0xFF, 0x80, 0xAB));
  core.setColorAt(1.0, QColor(0xF5, 0x00, 0x57));
  p.setPen(round_pen(INK, 5));
  p.setBrush(core);
  p.drawPath(eye_shape(look, cx, side));
}

void draw_content_eye(QPainter& p, double cx) {
  QPainterPath arc;
  arc.moveTo(cx - 24, EYE_Y + 6);
  // The curve rises only halfway to its control point, so the arch peaks at y 262, 16 above its
  // ends.
  arc.quadTo(cx, EYE_Y - 26, cx + 24, EYE_Y + 6);
  p.setPen(round_pen(INK, 13));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arc);
}

void draw_brows(QPainter& p, const Look& look) {
  // Follows the eye's scale, so the gap above a smaller eye stays the same.
  const double base = EYE_Y - EYE_RY * look.eye_scale - 20;
  p.setPen(round_pen(INK, 15));
  for (const int side : {-1, 1}) {
    const double cx = 256 + side * EYE_DX;
    // At brow 1 the outer end rises by 8 and the inner end drops by 26, which gives the frown.
    const QPointF outer(cx + side * 34, base - 8 * look.brow);
    const QPointF inner(cx - side * 28, base + 26 * look.brow);
    p.drawLine(outer, inner);
  }
}

void draw_curve_mouth(QPainter& p, const Look& look) {
  const double half = look.mouth_width / 2;
  // Smile moves corners and bend in opposite directions. At 1 the corners lie at 334 and the
  // curve's middle at 357; a negative value turns it into a frown.
  const QPointF left(256 - half, MOUTH_Y - look.smile * 12);
  const QPointF right(256 + half, MOUTH_Y - look.smile * 12);
  const QPointF bend(256, MOUTH_Y + look.smile * 34);
  QPainterPath mouth;
  mouth.moveTo(left);
  mouth.quadTo(bend, right);
  if (look.smile < 0.8) {
    p.setPen(round_pen(INK, 12));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    return;
  }
  // A big smile opens: a dark mouth with a little tongue.
  mouth.closeSubpath();
  p.setPen(round_pen(INK, 10));
  p.setBrush(INK);
  p.drawPath(mouth);
  p.save();
  // Keeps the tongue within the open mouth, as its ellipse may reach past the lower lip.
  p.setClipPath(mouth);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0x7A, 0x8A));
  p.drawEllipse(QPointF(256, MOUTH_Y + look.smile * 20), half * 0.48, 14);
  p.restore();
}

void draw_wavy_mouth(QPainter& p, const Look& look) {
  const double half = look.mouth_width / 2;
  const int waves = 4;
  const double step = look.mouth_width / waves;
  QPainterPath mouth;
  mouth.moveTo(256 - half, MOUTH_Y + 4);
  for (int i = 0; i < waves; ++i) {
    const double x = 256 - half + step * i;
    // Bows alternate up and down, and each reaches 7, half the control point's offset.
    const double dy = (i % 2 == 0) ? -14 : 14;
    mouth.quadTo(x + step / 2, MOUTH_Y + 4 + dy, x + step, MOUTH_Y + 4);
  }
  p.setPen(round_pen(INK, 11));
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
}

// Clenched teeth in a mouth whose corners drop with anger.
void draw_teeth_mouth(QPainter& p, const Look& look) {
  const double l = 256 - look.mouth_width / 2;
  const double r = 256 + look.mouth_width / 2;
  const double top = MOUTH_Y + 4 - look.mouth_height / 2;
  const double bottom = MOUTH_Y + 4 + look.mouth_height / 2;
  // The corners sink by this much while the upper control point rises by the same, so the middle
  // of the upper edge stays at top. Smile 0.2 and height 40 give 3.6.
  const double drop = look.smile * look.mouth_height * 0.45;
  QPainterPath mouth;
  mouth.moveTo(l, top + drop);
  mouth.quadTo(256, top - drop, r, top + drop);
  mouth.lineTo(r, bottom + drop);
  mouth.quadTo(256, bottom - drop * 1.6, l, bottom + drop);
  mouth.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(mouth);

  p.save();
  p.setClipPath(mouth);
  p.setPen(round_pen(INK, 6));
  p.setBrush(Qt::NoBrush);
  const double mid = (top + bottom) / 2;
  QPainterPath gap;
  gap.moveTo(l, mid + drop);
  gap.quadTo(256, mid - drop * 1.3, r, mid + drop);
  p.drawPath(gap);
  const int teeth = 5;
  // Four lines make five teeth, as the outline forms the outer sides. They overshoot by 40 and the
  // clip trims them to the curved edges.
  for (int i = 1; i < teeth; ++i) {
    const double x = l + look.mouth_width * i / teeth;
    p.drawLine(QPointF(x, top - 40), QPointF(x, bottom + 40));
  }
  p.restore();

  // The outline comes last, to cover the ends of the lines and the edge of the white fill.
  p.setPen(round_pen(INK, 10));
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
}

// A wide crescent grin with pointed teeth.
void draw_grin(QPainter& p, const Look& look) {
  const double half = look.mouth_width / 2;
  const QPointF left(256 - half, MOUTH_Y - 22);
  const QPointF right(256 + half, MOUTH_Y - 22);
  const QPointF top_bend(256, MOUTH_Y + 14);
  const QPointF bottom_bend(256, MOUTH_Y + 78);
  QPainterPath mouth;
  // Runs along the upper edge to the right corner and back along the lower one. Both share the
  // corners, so the mouth narrows to points there and is 32 high in the middle.
  mouth.moveTo(left);
  mouth.quadTo(top_bend, right);
  mouth.quadTo(bottom_bend, left);
  mouth.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1A, 0x00, 0x10));
  p.drawPath(mouth);

  p.save();
  p.setClipPath(mouth);
  p.setBrush(Qt::white);
  const int teeth = 7;
  for (int i = 0; i < teeth; ++i) {
    const double t0 = double(i) / teeth;
    const double t1 = double(i + 1) / teeth;
    const QPointF a = quad_at(left, top_bend, right, t0);
    const QPointF b = quad_at(left, top_bend, right, t1);
    // The tooth's base starts 4 above the edge and is clipped, so no dark gap shows between tooth
    // and lip.
    p.drawPolygon(QPolygonF{a - QPointF(0, 4), b - QPointF(0, 4), (a + b) / 2 + QPointF(0, 20)});
    const QPointF c = quad_at(left, bottom_bend, right, t0);
    const QPointF d = quad_at(left, bottom_bend, right, t1);
    // The lower row leaves out the first and last slot, where the narrowing mouth has little room
    // beside the upper teeth.
    if (i > 0 && i < teeth - 1)
      p.drawPolygon(QPolygonF{c + QPointF(0, 4), d + QPointF(0, 4), (c + d) / 2 - QPointF(0, 14)});
  }
  p.restore();

  p.setPen(round_pen(INK, 9));
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
}

}  // namespace

void draw_face(QPainter& p, const Look& look) {
  if (look.blush) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x8F, 0xAB, 170));
    for (const int side : {-1, 1}) p.drawEllipse(QPointF(256 + side * 124, 318), 27, 15);
  }
  for (const int side : {-1, 1}) {
    const double cx = 256 + side * EYE_DX;
    switch (look.eyes) {
      case Eyes::Content:
        draw_content_eye(p, cx);
        break;
      case Eyes::Open:
        draw_dark_eye(p, look, cx, side);
        break;
      case Eyes::Glowing:
        draw_glowing_eye(p, look, cx, side);
        break;
    }
  }
  // A brow of 0 means no eyebrows, whereas draw_brows would draw level ones for it.
  if (look.brow > 0) draw_brows(p, look);
  switch (look.mouth) {
    case Mouth::Curve:
      draw_curve_mouth(p, look);
      break;
    case Mouth::Wavy:
      draw_wavy_mouth(p, look);
      break;
    case Mouth::Teeth:
      draw_teeth_mouth(p, look);
      break;
    case Mouth::Grin:
      draw_grin(p, look);
      break;
  }
}

}  // namespace vexling::artwork
