#include "FrameHub.h"

#include "FrameConverter.h"
#include "GstPtr.h"
#include "MediaRuntime.h"

#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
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

// The picture's size in pixels as the caps describe it; empty when they do not.
QSize decodedSize(GstCaps *caps)
{
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return {};
    return QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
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

QSize FrameHub::frameSize(QSize decoded, const QList<Fit> &fits)
{
    if (decoded.isEmpty() || fits.isEmpty())
        return decoded;
    double scale = 0;
    for (const Fit &fit : fits) {
        if (!fit.box.isValid())
            return decoded;
        const double across = double(fit.box.width()) / decoded.width();
        const double down = double(fit.box.height()) / decoded.height();
        scale = std::max(scale, fit.covers ? std::max(across, down) : std::min(across, down));
    }
    if (scale >= 1)
        return decoded;
    // Rounded up: the frame is never a pixel short of the view.
    const auto side = [scale](int pixels) { return std::max(1, int(std::ceil(pixels * scale - 1e-6))); };
    return QSize(side(decoded.width()), side(decoded.height()));
}

FrameHub::FrameHub(QObject *parent)
    : QObject(parent), m_converter(std::make_unique<FrameConverter>()),
      m_previewConverter(std::make_unique<FrameConverter>())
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

void FrameHub::addSink(QVideoSink *sink, Size size, Fit fit)
{
    if (!sink)
        return;
    m_sinks.removeIf([sink](const Sink &known) { return known.sink == sink; });
    m_sinks.append(Sink{QPointer<QVideoSink>(sink), size, fit});
    countSinks();
    refit();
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
    const bool previewStream = m_previewStream.load();
    int full = 0, preview = 0;
    QList<Fit> fullFits, previewFits;
    for (const Sink &known : std::as_const(m_sinks)) {
        if (known.sink.isNull())
            continue;
        (known.size == Size::preview ? preview : full) += 1;
        if (known.size == Size::preview)
            previewFits.append(known.fit);
        if (known.size == Size::full || !previewStream)
            fullFits.append(known.fit);
    }
    {
        QMutexLocker lock(&m_fitMutex);
        m_fullFits = std::move(fullFits);
        m_previewFits = std::move(previewFits);
    }
    m_previewSinks.store(preview);
    m_fullSinks.store(full + (previewStream ? 0 : preview));
}

QList<FrameHub::Fit> FrameHub::fits(Size size) const
{
    QMutexLocker lock(&m_fitMutex);
    return size == Size::full ? m_fullFits : m_previewFits;
}

void FrameHub::refit()
{
    QMutexLocker lock(&m_mutex);
    if (!m_full.sample || !m_full.frame.isValid() || m_fullSinks.load() == 0)
        return;
    const QSize wanted = frameSize(decodedSize(gst_sample_get_caps(m_full.sample)), fits(Size::full));
    if (wanted.width() <= m_full.frame.width() && wanted.height() <= m_full.frame.height())
        return;
    // Converted again from the decoded frame that is still held, on its next delivery.
    m_full.frame = QVideoFrame();
    if (!m_full.pending.valid)
        m_full.pending = Pending{QVideoFrame(), -1, m_full.preroll, true, false};
    m_full.pending.frame = QVideoFrame();
    queueDelivery(lock);
}

int FrameHub::sinkCount() const
{
    int count = 0;
    for (const Sink &known : m_sinks)
        count += known.sink.isNull() ? 0 : 1;
    return count;
}

QVideoFrame FrameHub::frameOf(GstSample *sample, Size size) const
{
    GstCaps *caps = gst_sample_get_caps(sample);
    FrameConverter &converter = size == Size::full ? *m_converter : *m_previewConverter;
    return withTimes(converter.convert(gst_sample_get_buffer(sample), caps, frameSize(decodedSize(caps), fits(size))),
                     sample);
}

QVideoFrame FrameHub::frameLocked(const Stream &stream) const
{
    if (!stream.frame.isValid() && stream.sample)
        stream.frame = frameOf(stream.sample, &stream == &m_full ? Size::full : Size::preview);
    return stream.frame;
}

QVideoFrame FrameHub::previewOfFullLocked() const
{
    if (!m_full.sample)
        return m_full.frame; // a plain frame, shown as it is
    const GstBuffer *buffer = gst_sample_get_buffer(m_full.sample);
    if (!m_previewOfFull.isValid() || m_previewOfFullBuffer != buffer) {
        m_previewOfFull = frameOf(m_full.sample, Size::preview);
        m_previewOfFullBuffer = buffer;
    }
    return m_previewOfFull;
}

QVideoFrame FrameHub::previewFrameLocked(bool newPreview) const
{
    if (!m_full.preroll)
        return newPreview ? frameLocked(m_preview) : QVideoFrame();
    // Paused, the output windows show the prerolled full frame. The preview branch prerolls on
    // its own and may stop on another frame (its sink pauses a moment apart from the main one,
    // or its thread ran late on a busy machine); then the cards take the output's frame at
    // their own size, or keep the small one of that moment that they already have.
    if (m_preview.timeUs != m_full.timeUs) {
        if (m_full.timeUs >= 0 && m_previewShown.isValid() && m_previewShown.startTime() == m_full.timeUs)
            return m_previewShown;
        return previewOfFullLocked();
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

QImage FrameHub::currentImage(QSize box) const
{
    if (const GstMiniPtr<GstSample> sample = currentSample())
        return imageOf(sample.get(), box);
    const QImage image = currentImage();
    if (image.isNull() || (image.width() <= box.width() && image.height() <= box.height()))
        return image;
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

GstMiniPtr<GstSample> FrameHub::currentSample() const
{
    QMutexLocker lock(&m_mutex);
    return GstMiniPtr<GstSample>(m_full.sample ? gst_sample_ref(m_full.sample) : nullptr);
}

QImage FrameHub::imageOf(GstSample *sample, QSize box)
{
    if (!sample)
        return {};
    // Straight from the decoded frame to the small size: a full-size copy never exists.
    GstCaps *caps = gst_sample_get_caps(sample);
    const QSize size = frameSize(decodedSize(caps), {Fit{box, false}});
    return toImage(FrameConverter().convert(gst_sample_get_buffer(sample), caps, size));
}

qint64 FrameHub::currentTimeUs() const
{
    QMutexLocker lock(&m_mutex);
    return m_full.timeUs;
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
    return frameOf(sample, &stream == &m_full ? Size::full : Size::preview);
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
    QVideoFrame frame = m_converter->convert(buffer, caps, frameSize(decodedSize(caps), fits(Size::full)));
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
    if (&stream == &m_full) {
        m_previewOfFull = QVideoFrame();
        m_previewOfFullBuffer = nullptr;
    }
    if (stream.sample)
        gst_sample_unref(stream.sample);
    stream.sample = sample ? gst_sample_ref(sample) : nullptr;
    stream.frame = frame;
    stream.timeUs = sample ? streamTimeUs(sample) : frame.startTime();
    stream.preroll = preroll;
    stream.pending = Pending{frame, arrivalClockNs, preroll, true};
    queueDelivery(lock);
}

void FrameHub::queueDelivery(QMutexLocker<QMutex> &lock)
{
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
    if (full.valid && full.announce)
        emit frameArrived(full.arrivalClockNs, full.preroll);
}

void FrameHub::clear()
{
    QMutexLocker lock(&m_mutex);
    m_prepared = Prepared{};
    m_previewOfFull = QVideoFrame();
    m_previewOfFullBuffer = nullptr;
    reset(m_full);
    reset(m_preview);
    m_previewSlot = -1;
    m_previewHeld = false;
    m_previewShown = QVideoFrame();
}
