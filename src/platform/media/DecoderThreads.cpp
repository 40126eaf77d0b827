#include "DecoderThreads.h"

#include "GstPtr.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr double referencePixels = 1920.0 * 1080.0;
constexpr double referencePixelRate = referencePixels * 30.0;
constexpr int threadsPerReference = 2;
// The pictures that frame threads keep grow with the picture (about four per thread, measured
// on H.264: 50 MB a thread at 3840×2160, 200 MB at 7680×4320), so large pictures get fewer
// threads: as many as keep what sixteen threads keep at 1080p, and never fewer than two.
constexpr double referencePictures = 16;

GstPadProbeReturn onSinkEvent(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure *format = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0, height = 0, numerator = 0, denominator = 1;
    if (format) {
        gst_structure_get_int(format, "width", &width);
        gst_structure_get_int(format, "height", &height);
        if (!gst_structure_get_fraction(format, "framerate", &numerator, &denominator) || denominator <= 0)
            numerator = 0, denominator = 1;
    }
    const double framesPerSecond = double(numerator) / denominator;
    const int threads = DecoderThreads::forStream(width, height, framesPerSecond, QThread::idealThreadCount());
    g_object_set(static_cast<GstElement *>(data), "max-threads", threads, nullptr);
    return GST_PAD_PROBE_OK;
}

} // namespace

int DecoderThreads::forStream(int width, int height, double framesPerSecond, int cores)
{
    const int most = std::max(cores, 1);
    if (width <= 0 || height <= 0)
        return std::min(threadsPerReference, most);
    const double rate = double(width) * height * (framesPerSecond > 0 ? framesPerSecond : 30.0);
    const double shares = std::ceil(rate / referencePixelRate - 1e-9);
    const int forMemory = std::max(threadsPerReference, int(referencePictures * referencePixels / (double(width) * height)));
    return std::min({std::max(int(shares) * threadsPerReference, threadsPerReference), forMemory, most});
}

void DecoderThreads::bound(GstElement *decoder)
{
    if (!decoder || !g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "max-threads"))
        return;
    const GstPtr<GstPad> input(gst_element_get_static_pad(decoder, "sink"));
    // The probe holds the decoder weakly: it lives on the decoder's own pad.
    if (input)
        gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &onSinkEvent, decoder, nullptr);
}
