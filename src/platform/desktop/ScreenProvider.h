// The connected screens as the engine sees them. The first screen is this computer's own
// (the primary screen); the rest are the external monitors in platform order.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

struct ScreenInfo {
    quint32 displayNumber = 0; // stable hash of maker, model and serial; 0 when all are empty
    QString name;
    QRect frame;        // Qt global coordinates, device-independent pixels
    QRect visibleFrame; // the frame less panels and docks
    QSize pixelSize;    // frame size times the device pixel ratio, fractions dropped
};

class ScreenProvider : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<ScreenInfo> screens() const = 0;
    // The frame of the first screen, read on every tick; nothing when no screen is connected.
    virtual std::optional<QRect> firstScreenFrame() const
    {
        const QList<ScreenInfo> list = screens();
        return list.isEmpty() ? std::nullopt : std::optional<QRect>(list.first().frame);
    }

signals:
    // A screen was added or removed, or one changed its geometry. Not debounced here.
    void screensChanged();
};
