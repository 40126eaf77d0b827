// The brand mark's play triangle, cut into vertical slices: the outline of one slice in a
// rectangle, from which the mark's three shapes are drawn.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

namespace PlaySlice {

// The closed outline (first point not repeated) of the slice between x0 and x1, fractions of
// the rectangle's width: a trapezoid, or a triangle ending in the tip when x1 reaches 0.92.
// x scales with the width and y with the height, so a rectangle that is not square stretches it.
QList<QPointF> outline(double x0, double x1, const QRectF &rect);

} // namespace PlaySlice
