// Connects a QML VideoOutput to the frames of a player: one decode, any number of views. The
// sink is registered with the player's frame hub while the element is active and shows black
// when it has no source or the source goes away.
#pragma once

#include "FrameHub.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVideoSink>

class FrameHubSink : public QObject {
    Q_OBJECT
    // A MediaPlayer (its frame hub) or a FrameHub; anything else counts as none.
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // An inactive element leaves the hub alone, so a hidden view costs no frame copies.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // Takes the hub's small preview frames: for views a few hundred pixels wide.
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY previewChanged)
    // The view's size in device pixels: the hub converts frames no larger than the largest view
    // needs. Unset (invalid), the frames come as decoded.
    Q_PROPERTY(QSizeF pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    // The picture covers the view (cropped or stretched) rather than fitting inside it.
    Q_PROPERTY(bool covers READ covers WRITE setCovers NOTIFY coversChanged)

public:
    explicit FrameHubSink(QObject *parent = nullptr);
    ~FrameHubSink() override;

    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool preview() const { return m_preview; }
    void setPreview(bool preview);
    QSizeF pixelSize() const { return m_pixelSize; }
    void setPixelSize(const QSizeF &size);
    bool covers() const { return m_covers; }
    void setCovers(bool covers);

    // The hub the sink is registered with now; null when detached.
    FrameHub *attachedHub() const { return m_attached; }

signals:
    void sourceChanged();
    void videoSinkChanged();
    void activeChanged();
    void previewChanged();
    void pixelSizeChanged();
    void coversChanged();

private:
    FrameHub *wantedHub() const;
    void reattach();
    void detach();
    FrameHub::Fit fit() const;
    // Tells the hub this sink's size and fit again.
    void update();

    QPointer<QObject> m_source;
    QPointer<QVideoSink> m_sink;
    bool m_active = true;
    bool m_preview = false;
    QSizeF m_pixelSize{-1, -1};
    bool m_covers = false;
    QPointer<FrameHub> m_attached;
    QPointer<QVideoSink> m_attachedSink;
    QMetaObject::Connection m_sourceGone;
};
