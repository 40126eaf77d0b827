/*
 * Maps vertical slices of a unit play triangle into a rectangle. The helpers give the triangle's
 * upper and lower edge at any x, and outline walks top-left, top-right (or the single tip),
 * bottom-right, bottom-left.
 */
#include "PlaySlice.h"

namespace PlaySlice {

namespace {

// The whole triangle in unit coordinates, y downwards: (0.08, 0.06), (0.92, 0.5), (0.08, 0.94).
constexpr double left = 0.08;
constexpr double tipX = 0.92;
constexpr double tipY = 0.5;
constexpr double slope = 0.44 / 0.84;

// For example, at x = 0.5 the offset is 0.42 × 0.44 / 0.84 = 0.22, so top gives 0.28 and bottom
// gives 0.72.
double top(double x) { return 0.06 + (x - left) * slope; }
double bottom(double x) { return 0.94 - (x - left) * slope; }

} // namespace

QList<QPointF> outline(double x0, double x1, const QRectF &rect)
{
    const auto place = [&rect](double x, double y) {
        return QPointF(rect.x() + x * rect.width(), rect.y() + y * rect.height());
    };
    QList<QPointF> points{place(x0, top(x0))};
    // Both edges meet at the tip, so one point replaces the two right-hand corners.
    if (x1 >= tipX) {
        points << place(tipX, tipY);
    } else {
        points << place(x1, top(x1)) << place(x1, bottom(x1));
    }
    points << place(x0, bottom(x0));
    return points;
}

} // namespace PlaySlice
