// Turns a decoded frame of any raw format into the packed BGRx frame (BGRA when the format has
// alpha) that the views draw, written straight into the frame that is handed on: the pipeline
// keeps no converted buffers of its own and nothing is copied twice. The frame may be scaled
// down in the same pass, so that a picture larger than any view showing it is never converted
// (nor held, nor uploaded) at its full size. A packed BGRx/BGRA frame of the wanted size is
// copied as it is. Keeps the converter of the last format and size it met. Any thread.
#pragma once

#include <QMutex>
#include <QSize>
#include <QVideoFrame>

#include <gst/video/video.h>

#include <memory>
#include <vector>

class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // The picture of `buffer`, a frame as `caps` describe it, at `size` pixels (an empty size:
    // the frame's own); invalid when it cannot be read. The pixels keep their shape (scale
    // both sides alike to keep the picture's). The frame's times are left unset.
    QVideoFrame convert(GstBuffer *buffer, GstCaps *caps, QSize size = QSize());

private:
    struct ConverterFree {
        void operator()(GstVideoConverter *converter) const { gst_video_converter_free(converter); }
    };

    struct BufferFree {
        void operator()(GstBuffer *buffer) const { gst_buffer_unref(buffer); }
    };
    // One halving of the picture in its own format, into a buffer kept for the next frame.
    struct Halving {
        GstVideoInfo output;
        std::unique_ptr<GstVideoConverter, ConverterFree> converter;
        std::unique_ptr<GstBuffer, BufferFree> buffer;
    };

    // m_mutex held: the halvings from `input` towards `output`'s size and the converter of the
    // last step, made again when either changed. False when one cannot be made.
    bool prepare(const GstVideoInfo &input, const GstVideoInfo &output);

    QMutex m_mutex;
    GstVideoInfo m_input;
    GstVideoInfo m_output;
    std::vector<Halving> m_halvings;
    std::unique_ptr<GstVideoConverter, ConverterFree> m_converter;
};
