#include "FrameHub.h"

#include "FrameConverter.h"
#include "GstPtr.h"
#include "MediaRuntime.h"

#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gst/video/video.h>

#include <cstring>

namespace {

// The sample's time in the stream, in microseconds like QVideoFrame's times; -1 when unknown.
qint64 streamTimeUs(GstSample *sample)
{
    const GstBuffer *buffer = gst_sample_get_buffer(sample);
    const GstSegment *segment = gst_sample_get_segment(sample);
    if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer))
        return -1;
    const guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    return GST_CLOCK_TIME_IS_VALID(streamTime) ? qint64(streamTime / 1000) : -1;
}

// The sample's times on a frame of its picture.
QVideoFrame withTimes(QVideoFrame frame, GstSample *sample)
{
    const qint64 startUs = streamTimeUs(sample);
    if (frame.isValid() && startUs >= 0) {
        frame.setStartTime(startUs);
        const GstBuffer *buffer = gst_sample_get_buffer(sample);
        if (GST_BUFFER_DURATION_IS_VALID(buffer))
            frame.setEndTime(startUs + qint64(GST_BUFFER_DURATION(buffer) / 1000));
    }
    return frame;
}

QImage toImage(QVideoFrame frame)
{
    const auto format = frame.pixelFormat();
    if (format != QVideoFrameFormat::Format_BGRX8888 && format != QVideoFrameFormat::Format_BGRA8888)
        return frame.isValid() ? frame.toImage() : QImage();
    // Packed BGR is already Qt's own pixel layout: a plain copy, no conversion pass.
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    const QImage borrowed(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0),
                          format == QVideoFrameFormat::Format_BGRA8888 ? QImage::Format_ARGB32
                                                                       : QImage::Format_RGB32);
    QImage image = borrowed.copy();
    frame.unmap();
    return image;
}

} // namespace

FrameHub::FrameHub(QObject *parent) : QObject(parent), m_converter(std::make_unique<FrameConverter>())
{
    m_previewSettle.setSingleShot(true);
    m_previewSettle.setInterval(int(previewPeriodNs / 1'000'000));
    connect(&m_previewSettle, &QTimer::timeout, this, &FrameHub::settlePreview);
}

FrameHub::~FrameHub()
{
    reset(m_full);
    reset(m_preview);
}

void FrameHub::reset(Stream &stream)
{
    if (stream.sample)
        gst_sample_unref(stream.sample);
    stream.sample = nullptr;
    stream.frame = QVideoFrame();
    stream.timeUs = -1;
    stream.preroll = false;
    stream.pending = Pending{};
}

void FrameHub::addSink(QVideoSink *sink, Size size)
{
    if (!sink)
        return;
    m_sinks.removeIf([sink](const Sink &known) { return known.sink == sink; });
    m_sinks.append(Sink{QPointer<QVideoSink>(sink), size});
    countSinks();
    QVideoFrame frame;
    if (size == Size::preview && m_previewStream.load()) {
        QMutexLocker lock(&m_mutex);
        frame = previewFrameLocked(true);
    } else {
        frame = currentFrame();
    }
    if (frame.isValid())
        sink->setVideoFrame(frame);
}

void FrameHub::removeSink(QVideoSink *sink)
{
    m_sinks.removeIf([sink](const Sink &known) { return known.sink.isNull() || known.sink == sink; });
    countSinks();
}

void FrameHub::countSinks()
{
    int full = 0, preview = 0;
    for (const Sink &known : std::as_const(m_sinks)) {
        if (known.sink.isNull())
            continue;
        (known.size == Size::preview ? preview : full) += 1;
    }
    m_previewSinks.store(preview);
    m_fullSinks.store(full + (m_previewStream.load() ? 0 : preview));
}

int FrameHub::sinkCount() const
{
    int count = 0;
    for (const Sink &known : m_sinks)
        count += known.sink.isNull() ? 0 : 1;
    return count;
}

QVideoFrame FrameHub::frameOf(GstSample *sample) const
{
    return withTimes(m_converter->convert(gst_sample_get_buffer(sample), gst_sample_get_caps(sample)), sample);
}

QVideoFrame FrameHub::frameLocked(const Stream &stream) const
{
    if (!stream.frame.isValid() && stream.sample)
        stream.frame = frameOf(stream.sample);
    return stream.frame;
}

QVideoFrame FrameHub::previewFrameLocked(bool newPreview) const
{
    if (!m_full.preroll)
        return newPreview ? frameLocked(m_preview) : QVideoFrame();
    // Paused, the output windows show the prerolled full frame. The preview branch prerolls on
    // its own and may stop on another frame (its sink pauses a moment apart from the main one,
    // or its thread ran late on a busy machine); then the cards take the output's frame, or
    // keep the small one of that moment that they already have.
    if (m_preview.timeUs != m_full.timeUs) {
        if (m_full.timeUs >= 0 && m_previewShown.isValid() && m_previewShown.startTime() == m_full.timeUs)
            return m_previewShown;
        return frameLocked(m_full);
    }
    return frameLocked(m_preview);
}

QVideoFrame FrameHub::currentFrame() const
{
    QMutexLocker lock(&m_mutex);
    return frameLocked(m_full);
}

QImage FrameHub::currentImage() const
{
    return toImage(currentFrame());
}

void FrameHub::publish(const QVideoFrame &frame, qint64 arrivalClockNs, bool preroll)
{
    m_frameCount.fetch_add(1);
    store(m_full, frame, nullptr, arrivalClockNs, preroll);
    store(m_preview, frame, nullptr, -1, preroll);
}

void FrameHub::publishImage(const QImage &image)
{
    // Little-endian RGB32 is BGRx in memory, the format the views already take.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame;
    if (!rgb.isNull()) {
        frame = QVideoFrame(QVideoFrameFormat(rgb.size(), QVideoFrameFormat::Format_BGRX8888));
        if (frame.map(QVideoFrame::WriteOnly)) {
            const int rowBytes = rgb.width() * 4;
            for (int y = 0; y < rgb.height(); ++y)
                std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgb.constScanLine(y), rowBytes);
            frame.unmap();
        } else {
            frame = QVideoFrame();
        }
    }
    // A still is what every view shows, the cards included.
    store(m_full, frame, nullptr, -1, true);
    store(m_preview, frame, nullptr, -1, true);
}

QVideoFrame FrameHub::convertIfWanted(const Stream &stream, GstSample *sample, const std::atomic<int> &wanting)
{
    // A full frame is normally converted already (prepareFrame(), before its time); otherwise
    // the conversion happens here, on the producer's thread, and only when a view shows the
    // frames: without one the sample is kept as it is until someone asks. The prerolled frame
    // comes again as the first played one, at the start instant: it is not converted twice, so
    // starting players costs no work just when they all wake.
    if (wanting.load() == 0)
        return {};
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    {
        QMutexLocker lock(&m_mutex);
        if (stream.sample && gst_sample_get_buffer(stream.sample) == buffer)
            return stream.frame;
        if (&stream == &m_full && m_prepared.buffer == buffer && m_prepared.frame.isValid())
            return withTimes(std::exchange(m_prepared, Prepared{}).frame, sample);
    }
    return frameOf(sample);
}

void FrameHub::prepareFrame(GstBuffer *buffer, GstCaps *caps)
{
    {
        // Whatever was prepared before is not this frame's, even where the buffer is the same
        // (a pool hands its buffers out again).
        QMutexLocker lock(&m_mutex);
        m_prepared = Prepared{};
        if (m_fullSinks.load() == 0)
            return;
        // The prerolled frame comes again when playing starts; it is converted already.
        if (m_full.sample && gst_sample_get_buffer(m_full.sample) == buffer && m_full.frame.isValid())
            return;
    }
    QVideoFrame frame = m_converter->convert(buffer, caps);
    QMutexLocker lock(&m_mutex);
    m_prepared = Prepared{buffer, std::move(frame)};
}

void FrameHub::publishSample(GstSample *sample, qint64 arrivalClockNs, bool preroll)
{
    m_frameCount.fetch_add(1);
    store(m_full, convertIfWanted(m_full, sample, m_fullSinks), sample, arrivalClockNs, preroll);
}

void FrameHub::publishPreviewSample(GstSample *sample, qint64 arrivalClockNs, bool preroll)
{
    if (!m_previewStream.exchange(true)) {
        // From now on the preview sinks take these frames; they are counted again on the
        // main thread, until then they may get one more full frame.
        QMetaObject::invokeMethod(this, [self = QPointer(this)] {
            if (self)
                self->countSinks();
        }, Qt::QueuedConnection);
    }
    const qint64 slot = arrivalClockNs >= 0 ? arrivalClockNs / previewPeriodNs : -1;
    QMutexLocker lock(&m_mutex);
    if (preroll || slot < 0 || slot != m_previewSlot) {
        m_previewSlot = slot;
        m_previewHeld = false;
        lock.unlock();
        store(m_preview, convertIfWanted(m_preview, sample, m_previewSinks), sample, -1, preroll);
        return;
    }
    // Kept back, unconverted: a later slot's sample replaces it, or settlePreview() shows it.
    if (m_preview.sample)
        gst_sample_unref(m_preview.sample);
    m_preview.sample = gst_sample_ref(sample);
    m_preview.frame = QVideoFrame();
    m_preview.timeUs = streamTimeUs(sample);
    m_preview.preroll = false;
    m_previewHeld = true;
    m_previewHeldArrival = arrivalClockNs;
    if (m_previewSettleQueued)
        return;
    m_previewSettleQueued = true;
    lock.unlock();
    QMetaObject::invokeMethod(this, [self = QPointer(this)] {
        if (self)
            self->m_previewSettle.start();
    }, Qt::QueuedConnection);
}

void FrameHub::settlePreview()
{
    QMutexLocker lock(&m_mutex);
    if (!m_previewHeld) {
        m_previewSettleQueued = false;
        return;
    }
    // Still playing: a newer sample is due within a frame; look again a period later.
    if (MediaRuntime::clockNow() - m_previewHeldArrival < previewPeriodNs) {
        m_previewSettle.start();
        return;
    }
    m_previewSettleQueued = false;
    m_previewHeld = false;
    const QVideoFrame frame = m_previewSinks.load() > 0 ? previewFrameLocked(true) : QVideoFrame();
    m_preview.pending = Pending{};
    lock.unlock();
    if (!frame.isValid() || frame == m_previewShown || !m_previewStream.load())
        return;
    m_previewShown = frame;
    for (const Sink &known : std::as_const(m_sinks))
        if (known.size == Size::preview && known.sink)
            known.sink->setVideoFrame(frame);
}

void FrameHub::store(Stream &stream, const QVideoFrame &frame, GstSample *sample, qint64 arrivalClockNs, bool preroll)
{
    if (&stream == &m_full && !preroll) {
        qint64 none = -1;
        m_firstPlayed.compare_exchange_strong(none, arrivalClockNs);
    }
    QMutexLocker lock(&m_mutex);
    if (stream.sample)
        gst_sample_unref(stream.sample);
    stream.sample = sample ? gst_sample_ref(sample) : nullptr;
    stream.frame = frame;
    stream.timeUs = sample ? streamTimeUs(sample) : frame.startTime();
    stream.preroll = preroll;
    stream.pending = Pending{frame, arrivalClockNs, preroll, true};
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    lock.unlock();
    QMetaObject::invokeMethod(this, [self = QPointer(this)] {
        if (self)
            self->deliver();
    }, Qt::QueuedConnection);
}

void FrameHub::deliver()
{
    QMutexLocker lock(&m_mutex);
    Pending full = std::exchange(m_full.pending, Pending{});
    Pending preview = std::exchange(m_preview.pending, Pending{});
    m_deliveryQueued = false;
    m_sinks.removeIf([](const Sink &known) { return known.sink.isNull(); });
    countSinks();
    const bool previewStream = m_previewStream.load();
    // A sink added after the frame was published needs it converted now; only a size that
    // some sink takes is converted.
    if (full.valid && !full.frame.isValid() && m_fullSinks.load() > 0)
        full.frame = frameLocked(m_full);
    // A new frame of either size may change what the preview sinks show; they get it only
    // when it did.
    QVideoFrame previewFrame;
    if (previewStream && (full.valid || preview.valid) && m_previewSinks.load() > 0)
        previewFrame = previewFrameLocked(preview.valid);
    lock.unlock();
    const bool previewChanged = previewFrame.isValid() && previewFrame != m_previewShown;
    if (previewChanged)
        m_previewShown = previewFrame;

    for (const Sink &known : std::as_const(m_sinks)) {
        if (known.size == Size::preview && previewStream) {
            if (previewChanged)
                known.sink->setVideoFrame(previewFrame);
        } else if (full.valid && full.frame.isValid()) {
            known.sink->setVideoFrame(full.frame);
        }
    }
    if (full.valid)
        emit frameArrived(full.arrivalClockNs, full.preroll);
}

void FrameHub::clear()
{
    QMutexLocker lock(&m_mutex);
    m_prepared = Prepared{};
    reset(m_full);
    reset(m_preview);
    m_previewSlot = -1;
    m_previewHeld = false;
    m_previewShown = QVideoFrame();
}
