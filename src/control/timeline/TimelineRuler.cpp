#include "TimelineRuler.h"

#include "TimeFormat.h"
#include "TimelineMath.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
// A label starts 3 pt right of its tick and may reach this far, so ticks just left of the
// window still get their labels drawn.
constexpr double labelReach = 80;
} // namespace

TimelineRuler::TimelineRuler(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &TimelineRuler::geometryInputChanged, this, [this] { update(); });
}

void TimelineRuler::paint(QPainter *painter)
{
    if (!(m_duration > 0) || !std::isfinite(m_duration) || !(m_contentWidth > 0))
        return;
    const double pps = m_contentWidth / m_duration;
    const double step = TimelineMath::rulerStep(pps);
    const double h = height();
    const double left = m_contentX - labelReach;
    const double right = m_contentX + width();

    QFont font = painter->font();
    font.setPixelSize(9);
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const QPen tickPen(QColor::fromRgbF(1, 1, 1, 0.4), 1);
    const QColor labelColor = QColor::fromRgbF(1, 1, 1, 0.6);

    // From the first tick that can show, never walking the whole show at a deep zoom.
    for (double n = std::max(0.0, std::floor(left / (step * pps))); n * step <= m_duration; n += 1) {
        const double t = n * step;
        const double x = pps * t;
        if (x > right)
            break;
        const double local = x - m_contentX;
        painter->setPen(tickPen);
        painter->drawLine(QPointF(local, h - 6), QPointF(local, h));
        painter->setPen(labelColor);
        const double baseline = h / 2 - 1 + (metrics.ascent() - metrics.descent()) / 2;
        painter->drawText(QPointF(local + 3, baseline), TimeFormat::string(t));
    }
}
