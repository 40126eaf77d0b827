// The timeline's light lane: one bar per interval during which a light is on, in the button's
// colour. Only as wide as the visible window; it draws the bars that `contentX` scrolls into it.
#pragma once

#include "LightCue.h"

#include <QList>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class LightLane : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The engine's cue list and note list, as it publishes them.
    Q_PROPERTY(QVariantList cues READ cues WRITE setCues NOTIFY spansInputChanged)
    Q_PROPERTY(QVariantList notes READ notes WRITE setNotes NOTIFY spansInputChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY spansInputChanged)
    Q_PROPERTY(double contentWidth MEMBER m_contentWidth NOTIFY geometryInputChanged)
    Q_PROPERTY(double contentX MEMBER m_contentX NOTIFY geometryInputChanged)

public:
    explicit LightLane(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QVariantList cues() const { return m_cueList; }
    void setCues(const QVariantList &cues);
    QVariantList notes() const { return m_noteList; }
    void setNotes(const QVariantList &notes);
    double duration() const { return m_duration; }
    void setDuration(double seconds);

signals:
    void spansInputChanged();
    void geometryInputChanged();

private:
    void rebuild();

    QVariantList m_cueList;
    QVariantList m_noteList;
    double m_duration = 0;
    double m_contentWidth = 0;
    double m_contentX = 0;
    QList<LightSpan> m_spans;
};
