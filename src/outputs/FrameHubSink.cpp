/*
 * Keeps one QVideoSink registered with the frame hub its source leads to, and only while active.
 * Setters that can change which hub or sink is wanted call reattach(), which compares the wanted
 * pair with the attached pair and moves the registration. Setters of preview, pixel size and cover
 * call update(), which registers the same pair again with new size terms. detach() unregisters the
 * sink and blanks it with an empty frame, so a view without a hub shows black. The attached hub
 * and sink are kept apart from the wanted ones so the old registration can still be removed after
 * either changes.
 */
#include "FrameHubSink.h"

#include "FrameHub.h"
#include "MediaPlayer.h"

#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>

FrameHubSink::FrameHubSink(QObject *parent) : QObject(parent) {}

// Unregisters so the hub keeps no sink for an element that is gone; the sink is not blanked here.
FrameHubSink::~FrameHubSink()
{
    if (m_attached && m_attachedSink)
        m_attached->removeSink(m_attachedSink);
}

void FrameHubSink::setSource(QObject *source)
{
    if (m_source == source)
        return;
    // Drops the watch on the previous source; disconnecting an empty connection does nothing.
    disconnect(m_sourceGone);
    m_source = source;
    // The player may be deleted while the view still shows it (a track torn down before its
    // window); the view then goes black instead of keeping a frame of a video that is gone.
    if (source)
        m_sourceGone = connect(source, &QObject::destroyed, this, [this] {
            m_source = nullptr;
            detach();
            emit sourceChanged();
        });
    reattach();
    emit sourceChanged();
}

void FrameHubSink::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    m_sink = sink;
    reattach();
    emit videoSinkChanged();
}

void FrameHubSink::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    reattach();
    emit activeChanged();
}

void FrameHubSink::setPreview(bool preview)
{
    if (m_preview == preview)
        return;
    m_preview = preview;
    update();
    emit previewChanged();
}

void FrameHubSink::setPixelSize(const QSizeF &size)
{
    if (m_pixelSize == size)
        return;
    m_pixelSize = size;
    update();
    emit pixelSizeChanged();
}

void FrameHubSink::setCovers(bool covers)
{
    if (m_covers == covers)
        return;
    m_covers = covers;
    update();
    emit coversChanged();
}

FrameHub::Fit FrameHubSink::fit() const
{
    // The unset size of -1 by -1 gives a default Fit, so the hub sends frames as decoded.
    if (!m_pixelSize.isValid())
        return {};
    // Rounds up so the frame is never smaller than the view: 639.5 by 359.2 becomes 640 by 360.
    return FrameHub::Fit{QSize(int(std::ceil(m_pixelSize.width())), int(std::ceil(m_pixelSize.height()))), m_covers};
}

void FrameHubSink::update()
{
    // With nothing attached, the new terms wait in the fields until the next reattach() passes
    // them to addSink.
    if (m_attached && m_attachedSink)
        m_attached->addSink(m_attachedSink, m_preview ? FrameHub::Size::preview : FrameHub::Size::full, fit());
}

FrameHub *FrameHubSink::wantedHub() const
{
    if (!m_active || !m_source)
        return nullptr;
    // A FrameHub source is used directly; a MediaPlayer source gives its own hub.
    if (auto *hub = qobject_cast<FrameHub *>(m_source.data()))
        return hub;
    if (auto *player = qobject_cast<MediaPlayer *>(m_source.data()))
        return player->frameHub();
    return nullptr;
}

void FrameHubSink::reattach()
{
    FrameHub *hub = wantedHub();
    // Returns early only when the same non-null hub already has the same sink; a null wanted hub
    // still goes on to detach(), which blanks the view.
    if (hub == m_attached && m_sink == m_attachedSink && hub)
        return;
    detach();
    if (!hub || !m_sink)
        return;
    m_attached = hub;
    m_attachedSink = m_sink;
    hub->addSink(m_sink, m_preview ? FrameHub::Size::preview : FrameHub::Size::full, fit());
}

void FrameHubSink::detach()
{
    if (m_attached && m_attachedSink)
        m_attached->removeSink(m_attachedSink);
    // Blanks the sink that was registered, or else the current one, so a view that never attached
    // also shows black.
    if (m_attachedSink)
        m_attachedSink->setVideoFrame(QVideoFrame());
    else if (m_sink)
        m_sink->setVideoFrame(QVideoFrame());
    m_attached = nullptr;
    m_attachedSink = nullptr;
}
