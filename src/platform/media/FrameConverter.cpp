#include "FrameConverter.h"

#include "GstPtr.h"

#include <QVideoFrameFormat>

#include <cstring>

namespace {

// A mapped frame of a buffer, unmapped when it goes.
struct MappedFrame {
    GstVideoFrame frame;
    bool mapped = false;

    MappedFrame(const GstVideoInfo &info, GstBuffer *buffer, GstMapFlags flags)
    {
        GstVideoInfo copy = info;
        mapped = gst_video_frame_map(&frame, &copy, buffer, flags);
    }
    ~MappedFrame()
    {
        if (mapped)
            gst_video_frame_unmap(&frame);
    }
    MappedFrame(const MappedFrame &) = delete;
    MappedFrame &operator=(const MappedFrame &) = delete;
};

bool isPackedBgr(GstVideoFormat format)
{
    return format == GST_VIDEO_FORMAT_BGRx || format == GST_VIDEO_FORMAT_BGRA;
}

} // namespace

FrameConverter::FrameConverter()
{
    gst_video_info_init(&m_input);
    gst_video_info_init(&m_output);
}

FrameConverter::~FrameConverter() = default;

GstVideoConverter *FrameConverter::converterFor(const GstVideoInfo &input, const GstVideoInfo &output)
{
    if (!m_converter || !gst_video_info_is_equal(&input, &m_input) || !gst_video_info_is_equal(&output, &m_output)) {
        m_converter.reset(gst_video_converter_new(const_cast<GstVideoInfo *>(&input),
                                                  const_cast<GstVideoInfo *>(&output), nullptr));
        m_input = input;
        m_output = output;
    }
    return m_converter.get();
}

QVideoFrame FrameConverter::convert(GstBuffer *buffer, GstCaps *caps)
{
    GstVideoInfo input;
    if (!buffer || !caps || !gst_video_info_from_caps(&input, caps))
        return {};
    const GstVideoFormat inputFormat = GST_VIDEO_INFO_FORMAT(&input);
    const bool alpha = GST_VIDEO_INFO_HAS_ALPHA(&input);
    const int width = GST_VIDEO_INFO_WIDTH(&input);
    const int height = GST_VIDEO_INFO_HEIGHT(&input);
    if (width <= 0 || height <= 0)
        return {};

    MappedFrame source(input, buffer, GST_MAP_READ);
    if (!source.mapped)
        return {};
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), alpha ? QVideoFrameFormat::Format_BGRA8888
                                                                     : QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int bytesPerLine = frame.bytesPerLine(0);
    uchar *bits = frame.bits(0);

    bool converted = false;
    if (isPackedBgr(inputFormat)) {
        const auto *data = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source.frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&source.frame, 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + y * bytesPerLine, data + y * stride, size_t(width) * 4);
        converted = true;
    } else {
        // The frame's own memory, seen as the converter's destination.
        GstVideoInfo output;
        gst_video_info_set_format(&output, alpha ? GST_VIDEO_FORMAT_BGRA : GST_VIDEO_FORMAT_BGRx, guint(width),
                                  guint(height));
        // The converter changes colours only: never the rate, the fields or the pixels' shape.
        GST_VIDEO_INFO_FPS_N(&output) = GST_VIDEO_INFO_FPS_N(&input);
        GST_VIDEO_INFO_FPS_D(&output) = GST_VIDEO_INFO_FPS_D(&input);
        GST_VIDEO_INFO_INTERLACE_MODE(&output) = GST_VIDEO_INFO_INTERLACE_MODE(&input);
        GST_VIDEO_INFO_PAR_N(&output) = GST_VIDEO_INFO_PAR_N(&input);
        GST_VIDEO_INFO_PAR_D(&output) = GST_VIDEO_INFO_PAR_D(&input);
        GST_VIDEO_INFO_PLANE_STRIDE(&output, 0) = bytesPerLine;
        GST_VIDEO_INFO_SIZE(&output) = gsize(bytesPerLine) * gsize(height);
        const gsize size = GST_VIDEO_INFO_SIZE(&output);
        GstMiniPtr<GstBuffer> destination(
            gst_buffer_new_wrapped_full(GstMemoryFlags(0), bits, size, 0, size, nullptr, nullptr));
        MappedFrame target(output, destination.get(), GST_MAP_WRITE);
        if (target.mapped) {
            QMutexLocker lock(&m_mutex);
            if (GstVideoConverter *converter = converterFor(input, output)) {
                gst_video_converter_frame(converter, &source.frame, &target.frame);
                converted = true;
            }
        }
    }
    frame.unmap();
    return converted ? frame : QVideoFrame();
}
