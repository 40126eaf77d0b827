/*
 * Draws cue markers for a scrolled, zoomed band and answers hit tests from the same geometry.
 * layout() is the single source of that geometry. It selects the visible cues from the engine's
 * time-ordered list with two binary searches, and it moves the dragged cue to the end at its live
 * time. paint, markerAt and shownMarkers each call layout() afresh, so what is drawn and what is
 * hit agree. Chip images are cached per button in mutable state and dropped whenever the engine,
 * its button names or the device pixel ratio change.
 */
#include "CueMarkerLayer.h"

#include "LightPalette.h"
#include "PlayerEngine.h"
#include "TimeFormat.h"
#include "TimelineMath.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

// The line can be grabbed within this far either side of its centre.
constexpr double grabHalfWidth = 7;
// The chip's padding around its text, and the gap between the line and the chip.
constexpr double chipPadX = 5;
constexpr double chipPadY = 2;
constexpr double chipGap = 2;
// The height the marker's placement reserves for the chip, whatever its real height.
constexpr double chipAllowance = 20;

// Built on each call from the application font, so live chips and chips made later follow a
// changed font.
QFont chipFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

QString idText(const QUuid &id)
{
    // Upper-case text without braces, the same form dragCue takes, so ids that markerAt returns
    // can be set back as dragCue.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// Not antialiased: the lines sit on whole pixels, as plain rectangles of the scene do; the chips
// are antialiased images.
CueMarkerLayer::CueMarkerLayer(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // A width change can bring more markers into view, so it repaints just as a layout input does.
    connect(this, &CueMarkerLayer::layoutInputChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

QObject *CueMarkerLayer::engine() const
{
    return m_engine.data();
}

void CueMarkerLayer::setEngine(QObject *engine)
{
    auto *next = qobject_cast<PlayerEngine *>(engine);
    if (next == m_engine)
        return;
    // Cuts every connection from the old engine to this layer, including the lambdas, so its
    // signals stop reaching this layer.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = next;
    if (m_engine) {
        const auto changed = [this] { emit layoutInputChanged(); };
        connect(m_engine, &PlayerEngine::cuesChanged, this, changed);
        connect(m_engine, &PlayerEngine::durationChanged, this, changed);
        // New button names change the chips' text and width, so the cached chips must go before
        // the relayout.
        connect(m_engine, &PlayerEngine::lightButtonsChanged, this, [this] {
            dropChips();
            emit layoutInputChanged();
        });
    }
    // The cached chips hold the old engine's names; after dropping them, chipFor rebuilds from the
    // new list.
    dropChips();
    emit engineChanged();
    emit layoutInputChanged();
}

void CueMarkerLayer::setDragCue(const QString &id)
{
    if (id == m_dragCueText)
        return;
    m_dragCueText = id;
    // An empty or malformed id gives a null QUuid, which layout treats as no drag.
    m_dragCue = QUuid::fromString(id);
    emit layoutInputChanged();
}

void CueMarkerLayer::dropChips() const
{
    // Clearing `made` makes the next chipFor redraw each chip. It is const because chipFor, itself
    // const, calls it on mutable state.
    m_chips.fill(Chip());
}

const CueMarkerLayer::Chip &CueMarkerLayer::chipFor(qint64 button) const
{
    // Out-of-range buttons share the end chips: button 0 uses chip 1 and 40 uses chip
    // LightButtons::count. This also keeps the array index in bounds.
    const qint64 kept = LightPalette::keptButton(button);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // m_chipRatio starts at 0, so the first call always lands here. A move to a screen with
    // another ratio redraws every chip at that ratio.
    if (ratio != m_chipRatio) {
        dropChips();
        m_chipRatio = ratio;
    }
    Chip &chip = m_chips.at(std::size_t(kept - 1));
    if (chip.made)
        return chip;

    const QStringList names = m_engine ? m_engine->lightButtons() : QStringList();
    chip.made = true;
    // value() gives an empty string when the engine names fewer buttons, leaving a chip that is
    // padding only: 10 wide.
    chip.text = names.value(kept - 1);
    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    // Rounding up keeps the whole text inside the image. For example, an advance of 31.2 gives 32
    // and a chip 42 wide.
    const double textWidth = std::ceil(metrics.horizontalAdvance(chip.text));
    const double textHeight = std::ceil(metrics.height());
    chip.width = textWidth + 2 * chipPadX;
    chip.height = textHeight + 2 * chipPadY;
    // Sized in device pixels: a 42 × 17 chip at ratio 2 gets an 84 × 34 image, which the ratio set
    // on it paints back at 42 × 17.
    chip.image = QImage(QSize(int(std::ceil(chip.width * ratio)), int(std::ceil(chip.height * ratio))),
                        QImage::Format_ARGB32_Premultiplied);
    chip.image.setDevicePixelRatio(ratio);
    chip.image.fill(Qt::transparent);
    QPainter painter(&chip.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LightPalette::color(kept));
    painter.drawRoundedRect(QRectF(0, 0, chip.width, chip.height), 4, 4);
    painter.setPen(Qt::black);
    painter.setFont(font);
    // The baseline sits one ascent below the top padding, so the top of the text lines up with the
    // padding.
    painter.drawText(QPointF(chipPadX, chipPadY + metrics.ascent()), chip.text);
    painter.end();
    return chip;
}

// The dragged marker's chip shows its live time, so it is measured anew; its colour is drawn
// with it, in paint().
CueMarkerLayer::Chip CueMarkerLayer::liveChip(double seconds) const
{
    Chip chip;
    chip.text = TimeFormat::precise(seconds);
    const QFontMetricsF metrics(chipFont());
    chip.width = std::ceil(metrics.horizontalAdvance(chip.text)) + 2 * chipPadX;
    chip.height = std::ceil(metrics.height()) + 2 * chipPadY;
    return chip;
}

double CueMarkerLayer::markerTop(const Chip &chip) const
{
    const double markerHeight = m_stripHeight + chipGap + chip.height;
    // The line, gap and chip are centred as one group in the strip's height plus a fixed 20, so a
    // taller chip lifts its line with it. For example, with ruler 18, strip 54 and chip 17, the
    // group is 73 high and its top is 18 + 37 − 36.5 = 18.5.
    return m_rulerHeight + (m_stripHeight + chipAllowance) / 2 - markerHeight / 2;
}

QRectF CueMarkerLayer::lineRect(const Marker &marker) const
{
    // The dragged line is one point wider, and shownMarkers reports this width.
    const double lineWidth = marker.dragging ? 3 : 2;
    return {marker.centre - lineWidth / 2, markerTop(*marker.chip), lineWidth, m_stripHeight};
}

QRectF CueMarkerLayer::grabRect(const Marker &marker) const
{
    // Only as tall as the line; the chip below it is a separate hit area in markerAt.
    return {marker.centre - grabHalfWidth, markerTop(*marker.chip), 2 * grabHalfWidth, m_stripHeight};
}

QRectF CueMarkerLayer::chipRect(const Marker &marker) const
{
    const Chip &chip = *marker.chip;
    // The chip hangs chipGap below the bottom of the line, centred on it.
    return {marker.centre - chip.width / 2, markerTop(chip) + m_stripHeight + chipGap, chip.width, chip.height};
}

// The markers that reach into the band, back to front: the engine's order (by time), and the
// dragged one last, at its live time.
QList<CueMarkerLayer::Marker> CueMarkerLayer::layout() const
{
    QList<Marker> markers;
    if (!m_engine)
        return markers;
    const QList<LightCue> &cues = m_engine->cues();
    const double duration = m_engine->duration();
    // Content position minus scroll gives this item's x. When duration is not positive, every cue
    // lands at −contentX.
    const auto xOf = [&](double seconds) { return TimelineMath::x(seconds, m_contentWidth, duration) - m_contentX; };

    // The widest half any marker can have, so the binary searches never drop a marker whose chip
    // still reaches into view. Computing it also builds every chip.
    double reach = grabHalfWidth;
    for (qint64 button = 1; button <= LightButtons::count; ++button)
        reach = std::max(reach, chipFor(button).width / 2);
    // partition_point relies on the cues being ordered by time. first is the first cue not wholly
    // left of the band by reach; last is the first cue past the right edge plus reach.
    const auto first = std::partition_point(cues.begin(), cues.end(),
                                            [&](const LightCue &cue) { return xOf(cue.time) < -reach; });
    const auto last = std::partition_point(first, cues.end(),
                                           [&](const LightCue &cue) { return xOf(cue.time) <= width() + reach; });

    qsizetype dragged = -1;
    // A linear search over all cues, because the dragged cue's stored time may lie outside the
    // searched range while its live time is inside it.
    if (!m_dragCue.isNull()) {
        for (qsizetype i = 0; i < cues.size(); ++i) {
            if (cues.at(i).id == m_dragCue) {
                dragged = i;
                break;
            }
        }
    }
    // The +1 leaves room for the dragged marker appended after the loop.
    markers.reserve(last - first + 1);
    for (auto it = first; it != last; ++it) {
        const qsizetype index = it - cues.begin();
        // The dragged cue is drawn only at its live time, never at its stored one.
        if (index == dragged)
            continue;
        const Chip &chip = chipFor(it->button);
        const double centre = xOf(it->time);
        const double half = std::max(grabHalfWidth, chip.width / 2);
        // The exact test for each marker: the searches used the widest reach, so a marker with a
        // narrow chip may still lie wholly outside the band.
        if (centre + half < 0 || centre - half > width())
            continue;
        markers.append({index, it->time, centre, false, &chip});
    }
    if (dragged >= 0) {
        // Kept in a member so the Marker's chip pointer stays valid after layout returns. Each
        // later layout call overwrites it.
        m_dragChip = liveChip(m_dragTime);
        markers.append({dragged, m_dragTime, xOf(m_dragTime), true, &m_dragChip});
    }
    return markers;
}

void CueMarkerLayer::paint(QPainter *painter)
{
    if (!m_engine)
        return;
    const QList<LightCue> &cues = m_engine->cues();
    for (const Marker &marker : layout()) {
        // The colour follows the cue's button, so the line and the chip of the dragged marker
        // match.
        const QColor colour = LightPalette::color(cues.at(marker.index).button);
        painter->fillRect(lineRect(marker), colour);
        const QRectF chip = chipRect(marker);
        // Cached chips are copied as images. The dragged chip has no image, so it is drawn here
        // with the same shape and text placement that chipFor uses.
        if (!marker.dragging) {
            painter->drawImage(chip.topLeft(), marker.chip->image);
            continue;
        }
        // save and restore keep antialiasing and the pen change from reaching the lines painted
        // afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRoundedRect(chip, 4, 4);
        const QFont font = chipFont();
        painter->setFont(font);
        painter->setPen(Qt::black);
        painter->drawText(chip.topLeft() + QPointF(chipPadX, chipPadY + QFontMetricsF(font).ascent()), marker.chip->text);
        painter->restore();
    }
}

QVariantMap CueMarkerLayer::markerAt(double x, double y) const
{
    const QList<Marker> markers = layout();
    const QPointF point(x, y);
    // Walks back to front so the frontmost marker wins an overlap; while a drag is on, that is the
    // dragged one.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        QRectF hit = chipRect(*it);
        // The chip is tried before the grab strip, and the returned rectangle is whichever of the
        // two was hit.
        if (!hit.contains(point)) {
            hit = grabRect(*it);
            if (!hit.contains(point))
                continue;
        }
        // A marker can only be found when layout had an engine, so m_engine is set here.
        const LightCue &cue = m_engine->cues().at(it->index);
        // The name is looked up by the kept button, as the chip's is, while `cue` reports the raw
        // button number.
        const qint64 button = LightPalette::keptButton(cue.button);
        return {{QStringLiteral("cue"), QVariantMap{{QStringLiteral("id"), idText(cue.id)},
                                                    {QStringLiteral("time"), cue.time},
                                                    {QStringLiteral("button"), cue.button}}},
                {QStringLiteral("name"), m_engine->lightButtons().value(button - 1)},
                {QStringLiteral("x"), hit.x()},
                {QStringLiteral("y"), hit.y()},
                {QStringLiteral("width"), hit.width()},
                {QStringLiteral("height"), hit.height()}};
    }
    return {};
}

QVariantList CueMarkerLayer::shownMarkers() const
{
    QVariantList shown;
    for (const Marker &marker : layout()) {
        const LightCue &cue = m_engine->cues().at(marker.index);
        const QRectF chip = chipRect(marker);
        // `time` is the marker's own, so for the dragged cue it is the live drag time rather than
        // the stored one.
        shown.append(QVariantMap{{QStringLiteral("id"), idText(cue.id)},
                                 {QStringLiteral("time"), marker.time},
                                 {QStringLiteral("button"), cue.button},
                                 {QStringLiteral("text"), marker.chip->text},
                                 {QStringLiteral("lineWidth"), lineRect(marker).width()},
                                 {QStringLiteral("x"), marker.centre},
                                 {QStringLiteral("chipX"), chip.x()},
                                 {QStringLiteral("chipY"), chip.y()},
                                 {QStringLiteral("chipWidth"), chip.width()},
                                 {QStringLiteral("chipHeight"), chip.height()}});
    }
    return shown;
}
