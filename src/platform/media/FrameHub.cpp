#include "FrameHub.h"

#include "GstPtr.h"

#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gst/video/video.h>

#include <cstring>

namespace {

struct SampleView {
    GstVideoInfo info;
    GstVideoFrame frame;
    bool mapped = false;

    explicit SampleView(GstSample *sample)
    {
        GstCaps *caps = gst_sample_get_caps(sample);
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        if (caps && buffer && gst_video_info_from_caps(&info, caps))
            mapped = gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ);
    }
    ~SampleView()
    {
        if (mapped)
            gst_video_frame_unmap(&frame);
    }
    SampleView(const SampleView &) = delete;
    SampleView &operator=(const SampleView &) = delete;

    bool hasAlpha() const { return GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRA; }
    int width() const { return GST_VIDEO_FRAME_WIDTH(&frame); }
    int height() const { return GST_VIDEO_FRAME_HEIGHT(&frame); }
    const uchar *data() const { return static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)); }
    int stride() const { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0); }
};

bool isPackedBgr(const SampleView &view)
{
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&view.info);
    return view.mapped && (format == GST_VIDEO_FORMAT_BGRA || format == GST_VIDEO_FORMAT_BGRx);
}

QVideoFrame toVideoFrame(GstSample *sample)
{
    SampleView view(sample);
    if (!isPackedBgr(view))
        return {};
    const QVideoFrameFormat format(QSize(view.width(), view.height()),
                                   view.hasAlpha() ? QVideoFrameFormat::Format_BGRA8888
                                                   : QVideoFrameFormat::Format_BGRX8888);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int rowBytes = view.width() * 4;
    for (int y = 0; y < view.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), view.data() + y * view.stride(), rowBytes);
    frame.unmap();

    const GstBuffer *buffer = gst_sample_get_buffer(sample);
    const GstSegment *segment = gst_sample_get_segment(sample);
    if (segment && GST_BUFFER_PTS_IS_VALID(buffer)) {
        const guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        if (GST_CLOCK_TIME_IS_VALID(streamTime)) {
            frame.setStartTime(qint64(streamTime / 1000));
            if (GST_BUFFER_DURATION_IS_VALID(buffer))
                frame.setEndTime(qint64((streamTime + GST_BUFFER_DURATION(buffer)) / 1000));
        }
    }
    return frame;
}

QImage toImage(GstSample *sample)
{
    SampleView view(sample);
    if (!isPackedBgr(view))
        return {};
    // Little-endian BGRx/BGRA is Qt's 0xAARRGGBB word layout.
    const QImage borrowed(view.data(), view.width(), view.height(), view.stride(),
                          view.hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return borrowed.copy();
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

FrameHub::FrameHub(QObject *parent) : QObject(parent) {}

FrameHub::~FrameHub()
{
    if (m_sample)
        gst_sample_unref(m_sample);
}

void FrameHub::addSink(QVideoSink *sink)
{
    if (!sink)
        return;
    for (const QPointer<QVideoSink> &known : std::as_const(m_sinks))
        if (known == sink)
            return;
    m_sinks.append(QPointer<QVideoSink>(sink));
    m_sinkCount.store(int(m_sinks.size()));
    const QVideoFrame frame = currentFrame();
    if (frame.isValid())
        sink->setVideoFrame(frame);
}

void FrameHub::removeSink(QVideoSink *sink)
{
    m_sinks.removeIf([sink](const QPointer<QVideoSink> &known) { return known.isNull() || known == sink; });
    m_sinkCount.store(int(m_sinks.size()));
}

int FrameHub::sinkCount() const
{
    int count = 0;
    for (const QPointer<QVideoSink> &sink : m_sinks)
        count += sink.isNull() ? 0 : 1;
    return count;
}

QVideoFrame FrameHub::frameLocked() const
{
    if (!m_frame.isValid() && m_sample)
        m_frame = toVideoFrame(m_sample);
    return m_frame;
}

QVideoFrame FrameHub::currentFrame() const
{
    QMutexLocker lock(&m_mutex);
    return frameLocked();
}

QImage FrameHub::currentImage() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_sample) {
        QVideoFrame frame = m_frame;
        lock.unlock();
        return toImage(frame);
    }
    GstSample *sample = gst_sample_ref(m_sample);
    lock.unlock();
    QImage image = toImage(sample);
    gst_sample_unref(sample);
    return image;
}

void FrameHub::publish(const QVideoFrame &frame, qint64 arrivalClockNs, bool preroll)
{
    store(frame, nullptr, arrivalClockNs, preroll);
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
    store(frame, nullptr, -1, true);
}

void FrameHub::publishSample(GstSample *sample, qint64 arrivalClockNs, bool preroll)
{
    // The copy into a QVideoFrame happens here, on the producer's thread, and only when a
    // view shows the frames; otherwise the sample is kept as it is until someone asks. The
    // prerolled frame comes again as the first played one, at the start instant: it is not
    // copied twice, so starting players costs no copying just when they all wake.
    QVideoFrame frame;
    if (m_sinkCount.load() > 0) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_sample && gst_sample_get_buffer(m_sample) == gst_sample_get_buffer(sample))
                frame = m_frame;
        }
        if (!frame.isValid())
            frame = toVideoFrame(sample);
    }

    store(frame, sample, arrivalClockNs, preroll);
}

void FrameHub::store(const QVideoFrame &frame, GstSample *sample, qint64 arrivalClockNs, bool preroll)
{
    m_frameCount.fetch_add(1);
    if (!preroll) {
        qint64 none = -1;
        m_firstPlayed.compare_exchange_strong(none, arrivalClockNs);
    }
    QMutexLocker lock(&m_mutex);
    if (m_sample)
        gst_sample_unref(m_sample);
    m_sample = sample ? gst_sample_ref(sample) : nullptr;
    m_frame = frame;
    m_pending = Pending{frame, arrivalClockNs, preroll, true};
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
    Pending pending = std::exchange(m_pending, Pending{});
    m_deliveryQueued = false;
    if (!pending.valid)
        return;
    // A sink added after the frame was published needs it converted now.
    if (!pending.frame.isValid() && !m_sinks.isEmpty())
        pending.frame = frameLocked();
    lock.unlock();

    m_sinks.removeIf([](const QPointer<QVideoSink> &sink) { return sink.isNull(); });
    m_sinkCount.store(int(m_sinks.size()));
    if (pending.frame.isValid())
        for (const QPointer<QVideoSink> &sink : std::as_const(m_sinks))
            sink->setVideoFrame(pending.frame);
    emit frameArrived(pending.arrivalClockNs, pending.preroll);
}

void FrameHub::clear()
{
    QMutexLocker lock(&m_mutex);
    if (m_sample) {
        gst_sample_unref(m_sample);
        m_sample = nullptr;
    }
    m_frame = QVideoFrame();
    m_pending = Pending{};
}
