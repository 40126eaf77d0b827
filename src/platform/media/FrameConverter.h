// Turns a decoded frame of any raw format into the packed BGRx frame (BGRA when the format has
// alpha) that the views draw, written straight into the frame that is handed on: the pipeline
// keeps no converted buffers of its own and nothing is copied twice. A packed BGRx/BGRA frame
// is copied as it is. Keeps the converter of the last format it met. Any thread.
#pragma once

#include <QMutex>
#include <QVideoFrame>

#include <gst/video/video.h>

#include <memory>

class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // The picture of `buffer`, a frame as `caps` describe it; invalid when it cannot be read.
    // The frame's times are left unset.
    QVideoFrame convert(GstBuffer *buffer, GstCaps *caps);

private:
    struct ConverterFree {
        void operator()(GstVideoConverter *converter) const { gst_video_converter_free(converter); }
    };

    // m_mutex held: the converter from `input` to `output`, made again when either changed.
    GstVideoConverter *converterFor(const GstVideoInfo &input, const GstVideoInfo &output);

    QMutex m_mutex;
    GstVideoInfo m_input;
    GstVideoInfo m_output;
    std::unique_ptr<GstVideoConverter, ConverterFree> m_converter;
};
