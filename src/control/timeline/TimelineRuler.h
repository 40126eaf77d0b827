// The timeline's ruler: ticks and time labels. It is only as wide as the visible window and
// draws the part of the zoomed content that `contentX` scrolls into it, so a long show zoomed
// in never needs one wide picture.
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class TimelineRuler : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double duration MEMBER m_duration NOTIFY geometryInputChanged)
    Q_PROPERTY(double contentWidth MEMBER m_contentWidth NOTIFY geometryInputChanged)
    Q_PROPERTY(double contentX MEMBER m_contentX NOTIFY geometryInputChanged)

public:
    explicit TimelineRuler(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

signals:
    void geometryInputChanged();

private:
    double m_duration = 0;
    double m_contentWidth = 0;
    double m_contentX = 0;
};
