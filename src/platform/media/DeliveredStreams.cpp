#include "DeliveredStreams.h"

#include "GstPtr.h"

#include <algorithm>

// What each probe of a demuxer pad holds: the record and the stream it writes.
struct DeliveredStreams::Probe {
    std::shared_ptr<DeliveredStreams> owner;
    std::shared_ptr<Stream> stream;

    static void release(gpointer data) { delete static_cast<Probe *>(data); }
};

std::shared_ptr<DeliveredStreams> DeliveredStreams::make()
{
    return std::shared_ptr<DeliveredStreams>(new DeliveredStreams);
}

void DeliveredStreams::watch(GstElement *demuxer)
{
    g_signal_connect_data(demuxer, "pad-added", G_CALLBACK(&DeliveredStreams::onPadAdded),
                          new std::shared_ptr<DeliveredStreams>(shared_from_this()),
                          [](gpointer data, GClosure *) { delete static_cast<std::shared_ptr<DeliveredStreams> *>(data); },
                          GConnectFlags(0));
}

void DeliveredStreams::onPadAdded(GstElement *, GstPad *pad, gpointer data)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    const std::shared_ptr<DeliveredStreams> &self = *static_cast<std::shared_ptr<DeliveredStreams> *>(data);
    auto stream = std::make_shared<Stream>();
    {
        std::lock_guard guard(self->m_mutex);
        self->m_streams.push_back(stream);
    }
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST
                                      | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      &DeliveredStreams::onData, new Probe{self, stream}, &Probe::release);
}

GstPadProbeReturn DeliveredStreams::onData(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *probe = static_cast<Probe *>(data);
    DeliveredStreams &self = *probe->owner;
    std::lock_guard guard(self.m_mutex);
    if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
        if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info))
            self.noteEvent(*probe->stream, event);
    } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        for (guint i = 0, n = list ? gst_buffer_list_length(list) : 0; i < n; ++i)
            self.noteBuffer(*probe->stream, gst_buffer_list_get(list, i));
    } else if (const GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
        self.noteBuffer(*probe->stream, buffer);
    }
    return GST_PAD_PROBE_OK;
}

void DeliveredStreams::noteEvent(Stream &stream, GstEvent *event)
{
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START: {
        const gchar *id = nullptr;
        gst_event_parse_stream_start(event, &id);
        stream.id = id ? id : "";
        stream.start = stream.stop = stream.reached = stream.length = GST_CLOCK_TIME_NONE;
        break;
    }
    case GST_EVENT_CAPS: {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        const GstStructure *structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        const gchar *name = structure ? gst_structure_get_name(structure) : "";
        stream.sound = g_str_has_prefix(name, "audio/");
        stream.pictureOrSound = stream.sound || g_str_has_prefix(name, "video/");
        break;
    }
    case GST_EVENT_SEGMENT: {
        const GstSegment *segment = nullptr;
        gst_event_parse_segment(event, &segment);
        const bool time = segment && segment->format == GST_FORMAT_TIME;
        stream.start = time ? segment->start : GST_CLOCK_TIME_NONE;
        stream.stop = time ? segment->stop : GST_CLOCK_TIME_NONE;
        stream.reached = GST_CLOCK_TIME_NONE;
        // An edit list that starts the stream past the beginning of its media (B-frames) gives
        // start and stop in the media's time and `time` 0: the stream time of the stop is the
        // stream's length.
        stream.length = time && GST_CLOCK_TIME_IS_VALID(segment->stop)
            ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, segment->stop)
            : GST_CLOCK_TIME_NONE;
        break;
    }
    case GST_EVENT_FLUSH_STOP: // a seek or a loop: its segment follows
        stream.start = stream.stop = stream.reached = GST_CLOCK_TIME_NONE;
        break;
    default:
        break;
    }
}

void DeliveredStreams::noteBuffer(Stream &stream, const GstBuffer *buffer)
{
    if (!buffer)
        return;
    GstClockTime end = GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) : GST_BUFFER_DTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(end))
        return;
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        end += GST_BUFFER_DURATION(buffer);
    // Frames come in decoding order: with B-frames the furthest is not always the newest.
    if (!GST_CLOCK_TIME_IS_VALID(stream.reached) || end > stream.reached)
        stream.reached = end;
}

std::optional<DeliveredStreams::Shortfall> DeliveredStreams::cutShort(const std::vector<std::string> &streamIds,
                                                                      double margin) const
{
    std::lock_guard guard(m_mutex);
    for (const std::shared_ptr<Stream> &stream : m_streams) {
        if (!stream->pictureOrSound || !GST_CLOCK_TIME_IS_VALID(stream->stop) || stream->id.empty()
            || std::find(streamIds.begin(), streamIds.end(), stream->id) == streamIds.end())
            continue;
        // A segment that begins at or past its stop (a sound shorter than the picture, sought past
        // its end) has nothing to deliver.
        GstClockTime reached = GST_CLOCK_TIME_IS_VALID(stream->start) ? stream->start : 0;
        if (GST_CLOCK_TIME_IS_VALID(stream->reached))
            reached = std::max(reached, stream->reached);
        const double reachedSeconds = double(reached) / GST_SECOND;
        const double stopSeconds = double(stream->stop) / GST_SECOND;
        if (reachedSeconds < stopSeconds - margin)
            return Shortfall{QString::fromStdString(stream->id), reachedSeconds, stopSeconds};
    }
    return std::nullopt;
}

std::optional<double> DeliveredStreams::length(const std::vector<std::string> &streamIds) const
{
    std::lock_guard guard(m_mutex);
    std::optional<GstClockTime> longest;
    for (const std::string &id : streamIds) {
        if (id.empty())
            continue;
        const auto found = std::find_if(m_streams.begin(), m_streams.end(),
                                        [&](const std::shared_ptr<Stream> &stream) { return stream->id == id; });
        if (found == m_streams.end() || !(*found)->pictureOrSound || !GST_CLOCK_TIME_IS_VALID((*found)->length))
            return std::nullopt;
        longest = std::max(longest.value_or(0), (*found)->length);
    }
    if (!longest)
        return std::nullopt;
    return double(*longest) / GST_SECOND;
}

std::string DeliveredStreams::firstSoundId() const
{
    std::lock_guard guard(m_mutex);
    for (const std::shared_ptr<Stream> &stream : m_streams)
        if (stream->sound && !stream->id.empty())
            return stream->id;
    return {};
}

std::string DeliveredStreams::streamIdAt(GstPad *pad)
{
    GstMiniPtr<GstEvent> event(pad ? gst_pad_get_sticky_event(pad, GST_EVENT_STREAM_START, 0) : nullptr);
    const gchar *id = nullptr;
    if (event)
        gst_event_parse_stream_start(event.get(), &id);
    return id ? id : "";
}
