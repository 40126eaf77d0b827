/*
 * Turns a GStreamer video buffer into a Qt BGRx or BGRA frame whose pixels are written straight
 * into the QVideoFrame's mapped memory. convert() maps the source and the Qt frame. A packed BGR
 * picture of the wanted size is copied row by row. Anything else wraps Qt's memory as a GstBuffer
 * and runs a chain into it: zero or more same-format halvings, each into its own kept buffer, then
 * one final converter. prepare() builds that chain and caches it by input and output info.
 * convert() holds m_mutex across prepare() and the conversions, because the chain's converters and
 * scratch buffers are reused by every call.
 */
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
        // `mapped` records success, so the destructor unmaps only what was mapped; callers must
        // check it before touching `frame`.
        mapped = gst_video_frame_map(&frame, &copy, buffer, flags);
    }
    ~MappedFrame()
    {
        if (mapped)
            gst_video_frame_unmap(&frame);
    }
    // A copy would unmap the same frame twice.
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

namespace {

// Scaling down, a two-tap linear filter: every halving step averages pairs of pixels (a box
// filter, exactly right for a half), and the last step scales by less than half. The
// converter's own wider filters cost three times as much at large reductions (measured: 29 ms
// against 9 ms a 3840×2160 frame to 960×540).
GstStructure *scalingOptions()
{
    return gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
                             GST_VIDEO_RESAMPLER_METHOD_LINEAR, GST_VIDEO_CONVERTER_OPT_RESAMPLER_TAPS, G_TYPE_UINT,
                             2u, nullptr);
}

} // namespace

bool FrameConverter::prepare(const GstVideoInfo &input, const GstVideoInfo &output)
{
    // The output info carries Qt's bytesPerLine as its stride, so a change of stride rebuilds the
    // chain just as a change of format or size does.
    if (m_converter && gst_video_info_is_equal(&input, &m_input) && gst_video_info_is_equal(&output, &m_output))
        return true;
    // Everything is dropped before anything can fail, so a failed prepare leaves m_converter null
    // and the next call rebuilds instead of reusing a partial chain.
    m_converter.reset();
    m_halvings.clear();
    m_input = input;
    m_output = output;
    // A picture at least twice as large as wanted is first halved in its own format, which
    // GStreamer does plane by plane and fast (1 ms for 3840×2160 to 1920×1080 in I420, where
    // converting and scaling in one pass takes 20), as often as it stays that large.
    GstVideoInfo stage = input;
    const int width = GST_VIDEO_INFO_WIDTH(&output);
    const int height = GST_VIDEO_INFO_HEIGHT(&output);
    // Both sides must allow a halving. Example: 3840×2160 to 960×540 halves to 1920×1080, then to
    // 960×540, and stops, so the last step only changes colours. Towards 1000×560, one halving to
    // 1920×1080 is all (1920 < 2000), and the last step scales.
    while (GST_VIDEO_INFO_WIDTH(&stage) >= 2 * width && GST_VIDEO_INFO_HEIGHT(&stage) >= 2 * height) {
        Halving halving;
        halving.output = stage;
        // (w + 1) / 2 rounds an odd side up, so 1081 gives 541 and no row or column is lost.
        gst_video_info_set_interlaced_format(&halving.output, GST_VIDEO_INFO_FORMAT(&stage),
                                             GST_VIDEO_INFO_INTERLACE_MODE(&stage),
                                             guint(GST_VIDEO_INFO_WIDTH(&stage) + 1) / 2,
                                             guint(GST_VIDEO_INFO_HEIGHT(&stage) + 1) / 2);
        // These fields are not set by gst_video_info_set_interlaced_format, so they are carried
        // over; this keeps each halving a pure resize.
        GST_VIDEO_INFO_FPS_N(&halving.output) = GST_VIDEO_INFO_FPS_N(&stage);
        GST_VIDEO_INFO_FPS_D(&halving.output) = GST_VIDEO_INFO_FPS_D(&stage);
        GST_VIDEO_INFO_PAR_N(&halving.output) = GST_VIDEO_INFO_PAR_N(&stage);
        GST_VIDEO_INFO_PAR_D(&halving.output) = GST_VIDEO_INFO_PAR_D(&stage);
        halving.output.colorimetry = stage.colorimetry;
        halving.output.chroma_site = stage.chroma_site;
        halving.converter.reset(gst_video_converter_new(&stage, &halving.output, scalingOptions()));
        // A scratch buffer sized for the halved picture, reused by every later frame.
        halving.buffer.reset(gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&halving.output), nullptr));
        if (!halving.converter || !halving.buffer) {
            m_halvings.clear();
            return false;
        }
        stage = halving.output;
        m_halvings.push_back(std::move(halving));
    }
    // When the halvings land exactly on the wanted size, the last converter gets no scaling
    // options.
    const bool scales = GST_VIDEO_INFO_WIDTH(&stage) != width || GST_VIDEO_INFO_HEIGHT(&stage) != height;
    m_converter.reset(gst_video_converter_new(&stage, const_cast<GstVideoInfo *>(&output),
                                              scales ? scalingOptions() : nullptr));
    return m_converter != nullptr;
}

QVideoFrame FrameConverter::convert(GstBuffer *buffer, GstCaps *caps, QSize size)
{
    GstVideoInfo input;
    if (!buffer || !caps || !gst_video_info_from_caps(&input, caps))
        return {};
    const GstVideoFormat inputFormat = GST_VIDEO_INFO_FORMAT(&input);
    const bool alpha = GST_VIDEO_INFO_HAS_ALPHA(&input);
    const int inputWidth = GST_VIDEO_INFO_WIDTH(&input);
    const int inputHeight = GST_VIDEO_INFO_HEIGHT(&input);
    if (inputWidth <= 0 || inputHeight <= 0)
        return {};
    // An empty size keeps the frame's own size, so nothing is scaled.
    const int width = size.isEmpty() ? inputWidth : size.width();
    const int height = size.isEmpty() ? inputHeight : size.height();
    const bool scaled = width != inputWidth || height != inputHeight;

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
    // Rows are copied one by one because the source stride and Qt's bytesPerLine may differ; each
    // row is width × 4 bytes.
    if (isPackedBgr(inputFormat) && !scaled) {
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
        // The converter changes colours and size only: never the rate, the fields or the
        // pixels' shape.
        GST_VIDEO_INFO_FPS_N(&output) = GST_VIDEO_INFO_FPS_N(&input);
        GST_VIDEO_INFO_FPS_D(&output) = GST_VIDEO_INFO_FPS_D(&input);
        GST_VIDEO_INFO_INTERLACE_MODE(&output) = GST_VIDEO_INFO_INTERLACE_MODE(&input);
        GST_VIDEO_INFO_PAR_N(&output) = GST_VIDEO_INFO_PAR_N(&input);
        GST_VIDEO_INFO_PAR_D(&output) = GST_VIDEO_INFO_PAR_D(&input);
        // The converter must write rows where Qt expects them, so Qt's stride replaces the one
        // set_format computed. Example: 540 rows at 3840 bytes per line give 2,073,600 bytes.
        GST_VIDEO_INFO_PLANE_STRIDE(&output, 0) = bytesPerLine;
        GST_VIDEO_INFO_SIZE(&output) = gsize(bytesPerLine) * gsize(height);
        const gsize bytes = GST_VIDEO_INFO_SIZE(&output);
        GstMiniPtr<GstBuffer> destination(
            gst_buffer_new_wrapped_full(GstMemoryFlags(0), bits, bytes, 0, bytes, nullptr, nullptr));
        MappedFrame target(output, destination.get(), GST_MAP_WRITE);
        QMutexLocker lock(&m_mutex);
        if (target.mapped && prepare(input, output)) {
            const GstVideoFrame *stage = &source.frame;
            // Each intermediate mapping stays alive until the next step has read it.
            std::vector<std::unique_ptr<MappedFrame>> halves;
            for (Halving &halving : m_halvings) {
                // Each halving buffer is written as one step's destination and read as the next
                // step's source.
                auto half = std::make_unique<MappedFrame>(halving.output, halving.buffer.get(), GST_MAP_READWRITE);
                if (!half->mapped)
                    break;
                gst_video_converter_frame(halving.converter.get(), stage, &half->frame);
                stage = &half->frame;
                halves.push_back(std::move(half));
            }
            // If any halving buffer failed to map, nothing is converted and an invalid frame is
            // returned.
            if (halves.size() == m_halvings.size()) {
                gst_video_converter_frame(m_converter.get(), stage, &target.frame);
                converted = true;
            }
        }
    }
    // Unmapped on every path that mapped it, including failed conversions.
    frame.unmap();
    return converted ? frame : QVideoFrame();
}
