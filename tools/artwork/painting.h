#pragma once
// The pet's drawing, split by layer. Every picture uses the same canvas and the same body
// frame, so switching levels never makes the pet jump.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>

#include "look.h"

namespace vexling::artwork {

inline constexpr int CANVAS = 512;

// The body: a slightly wide ellipse sitting low enough to leave room above it for steam and
// flames, with a margin all round.
inline constexpr QPointF BODY_CENTER{256, 300};
inline constexpr double BODY_RX = 178;
inline constexpr double BODY_RY = 158;

inline const QColor INK{0x2D, 0x1E, 0x1A};  // face lines and outlines of white parts
inline constexpr double OUTLINE = 12;       // stays about 2 px wide at the smallest display size

QColor outline_of(const QColor& fill);

inline QPen round_pen(const QColor& color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The whole picture for one look on a transparent canvas.
QImage draw_pet(const Look& look);
// The same drawing onto any paint device, in canvas coordinates (0..CANVAS).
void paint_pet(QPainter& p, const Look& look);

// Layers behind the body.
void draw_aura(QPainter& p);
void draw_flames(QPainter& p, const QPen& edge, const QColor& outer, const QColor& inner);
void draw_horns(QPainter& p);
void draw_arms(QPainter& p, const Look& look);
void draw_feet(QPainter& p, const Look& look);

// The body and what sits on it.
void draw_body(QPainter& p, const Look& look);
void draw_tie(QPainter& p, const Look& look);
void draw_face(QPainter& p, const Look& look);
void draw_veins(QPainter& p, int count);
void draw_steam(QPainter& p, int puffs);

}  // namespace vexling::artwork
