/*
 * Turns the cue and note lists that QML hands in into light spans and paints them as thin rounded
 * bars along the bottom of the lane. A change to any of the three span inputs rebuilds the spans
 * at once: the variant maps become LightCue values and LightButtons::onSpans works out the on
 * intervals. Scrolling and zooming only repaint, and each paint maps the spans to bars anew.
 */
#include "LightLane.h"

#include "LightButtons.h"
#include "LightPalette.h"
#include "TimelineMath.h"

#include <QPainter>
#include <QPainterPath>
#include <QUuid>

LightLane::LightLane(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &LightLane::geometryInputChanged, this, [this] { update(); });
}

void LightLane::setCues(const QVariantList &cues)
{
    // There is no equality check, so setting the same list again still rebuilds and emits.
    m_cueList = cues;
    rebuild();
}

void LightLane::setNotes(const QVariantList &notes)
{
    m_noteList = notes;
    rebuild();
}

void LightLane::setDuration(double seconds)
{
    if (m_duration == seconds)
        return;
    m_duration = seconds;
    rebuild();
}

void LightLane::rebuild()
{
    QList<LightCue> cues;
    cues.reserve(m_cueList.size());
    for (const QVariant &entry : std::as_const(m_cueList)) {
        const QVariantMap cue = entry.toMap();
        // A missing or malformed id gives a null QUuid, and a missing time or button reads as 0.
        cues.append({QUuid::fromString(cue.value(QStringLiteral("id")).toString()),
                     cue.value(QStringLiteral("time")).toDouble(), cue.value(QStringLiteral("button")).toLongLong()});
    }
    QList<qint64> notes;
    notes.reserve(m_noteList.size());
    for (const QVariant &note : std::as_const(m_noteList))
        notes.append(note.toLongLong());
    m_spans = LightButtons::onSpans(cues, m_duration, notes);
    emit spansInputChanged();
    update();
}

void LightLane::paint(QPainter *painter)
{
    const double laneHeight = height();
    const double right = m_contentX + width();
    painter->setPen(Qt::NoPen);
    for (const TimelineMath::LaneBar &bar : TimelineMath::laneBars(m_spans, m_contentWidth, m_duration)) {
        if (bar.x > right || bar.x + bar.width < m_contentX)
            continue;
        // A bar much wider than the window is cut to it (with a margin for its rounded ends).
        const double from = std::max(bar.x, m_contentX - 4);
        const double to = std::min(bar.x + bar.width, right + 4);
        QColor fill = LightPalette::color(bar.button);
        fill.setAlphaF(0.35f);
        painter->setBrush(fill);
        // Bars are 6 high and end 2 above the bottom edge of the lane.
        painter->drawRoundedRect(QRectF(from - m_contentX, laneHeight - 8, to - from, 6), 3, 3);
    }
}
