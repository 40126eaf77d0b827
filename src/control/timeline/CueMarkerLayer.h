// The timeline's cue markers as one drawn item: for every cue whose marker reaches into the band,
// a line in its light's colour over the thumbnails and a chip with the light's name below it.
// A show holds thousands of cues, so a marker is no item of its own: the layer reads the
// engine's cue list, draws the markers that show, and tells the timeline's one pointer area
// which marker lies under a point (`markerAt`). The drag's live state stays in the timeline and
// comes in through `dragCue` and `dragTime`.
#pragma once

#include "LightButtons.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>

class PlayerEngine;

class CueMarkerLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(double contentWidth MEMBER m_contentWidth NOTIFY layoutInputChanged)
    Q_PROPERTY(double contentX MEMBER m_contentX NOTIFY layoutInputChanged)
    // The band's rows: markers stand over the thumbnail row, below the ruler.
    Q_PROPERTY(double rulerHeight MEMBER m_rulerHeight NOTIFY layoutInputChanged)
    Q_PROPERTY(double stripHeight MEMBER m_stripHeight NOTIFY layoutInputChanged)
    // The cue being dragged ("" when none), as upper-case UUID text, and its live time.
    Q_PROPERTY(QString dragCue READ dragCue WRITE setDragCue NOTIFY layoutInputChanged)
    Q_PROPERTY(double dragTime MEMBER m_dragTime NOTIFY layoutInputChanged)

public:
    explicit CueMarkerLayer(QQuickItem *parent = nullptr);

    QObject *engine() const;
    void setEngine(QObject *engine);
    QString dragCue() const { return m_dragCueText; }
    void setDragCue(const QString &id);

    void paint(QPainter *painter) override;

    // The marker under (x, y) of this item, the frontmost when several overlap: {} when none,
    // else `cue` ({id, time, button} as the engine publishes a cue), the light's `name`, and the
    // grab area that was hit (`x`, `y`, `width`, `height`): the line's 14 pt wide strip or the chip.
    Q_INVOKABLE QVariantMap markerAt(double x, double y) const;
    // Every marker as drawn, back to front: `id`, `time` (where it stands), `button`, `text` (the
    // chip's), `lineWidth`, `x` (the line's centre) and the chip's `chipX`, `chipY`, `chipWidth`,
    // `chipHeight`, in this item's coordinates.
    Q_INVOKABLE QVariantList shownMarkers() const;

signals:
    void engineChanged();
    void layoutInputChanged();

private:
    struct Chip {
        bool made = false;
        QString text;
        QImage image; // drawn once per name, colour and pixel ratio
        double width = 0;
        double height = 0;
    };
    struct Marker {
        qsizetype index; // in the engine's cue list
        double time;
        double centre;
        bool dragging;
        const Chip *chip;
    };

    QList<Marker> layout() const;
    const Chip &chipFor(qint64 button) const;
    Chip liveChip(double seconds) const;
    QRectF lineRect(const Marker &marker) const;
    QRectF grabRect(const Marker &marker) const;
    QRectF chipRect(const Marker &marker) const;
    double markerTop(const Chip &chip) const;
    void dropChips() const;

    QPointer<PlayerEngine> m_engine;
    double m_contentWidth = 0;
    double m_contentX = 0;
    double m_rulerHeight = 18;
    double m_stripHeight = 54;
    QString m_dragCueText;
    QUuid m_dragCue;
    double m_dragTime = 0;
    // One chip per light button, made when first drawn; a new name list or pixel ratio drops them.
    mutable std::array<Chip, LightButtons::count> m_chips;
    mutable qreal m_chipRatio = 0;
    // The live time's chip of the marker being dragged.
    mutable Chip m_dragChip;
};
