/*
 * Keeps one Stream entry for each demuxer source pad, made when the pad appears and updated by a
 * probe that sees every buffer, buffer list and downstream or flush event on that pad. The
 * streaming threads write entries under m_mutex. The public queries take the same lock, sort the
 * played streams into one group per demuxer, hand each group to StreamEnds with that demuxer's
 * factory name, and combine the answers. Entries stay for the record's whole life, in the order
 * their pads appeared.
 */
#include "DeliveredStreams.h"

#include "GstPtr.h"

#include <algorithm>

// What each probe of a demuxer pad holds: the record and the stream it writes.
struct DeliveredStreams::Probe {
    // Keeps the record alive for as long as the probe exists, so a streaming thread never writes
    // into a destroyed record.
    std::shared_ptr<DeliveredStreams> owner;
    std::shared_ptr<Stream> stream;

    // The probe's destroy notify: it drops both shared references once the probe is removed.
    static void release(gpointer data) { delete static_cast<Probe *>(data); }
};

std::shared_ptr<DeliveredStreams> DeliveredStreams::make()
{
    // Built with new because the constructor is private; watch() relies on the object being owned
    // by a shared_ptr, which shared_from_this() needs.
    return std::shared_ptr<DeliveredStreams>(new DeliveredStreams);
}

void DeliveredStreams::watch(GstElement *demuxer)
{
    // The signal's data is a heap copy of a shared_ptr, freed by the destroy notify when the
    // handler goes, so the demuxer keeps the record alive while it can still add pads.
    g_signal_connect_data(demuxer, "pad-added", G_CALLBACK(&DeliveredStreams::onPadAdded),
                          new std::shared_ptr<DeliveredStreams>(shared_from_this()),
                          [](gpointer data, GClosure *) { delete static_cast<std::shared_ptr<DeliveredStreams> *>(data); },
                          GConnectFlags(0));
}

void DeliveredStreams::onPadAdded(GstElement *demuxer, GstPad *pad, gpointer data)
{
    // Only pads that send data out carry streams worth recording.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    const std::shared_ptr<DeliveredStreams> &self = *static_cast<std::shared_ptr<DeliveredStreams> *>(data);
    // The entry is added to the list before the probe is attached, so that any data the probe sees
    // already has an entry a query can find.
    auto stream = std::make_shared<Stream>();
    const GCharPtr name(gst_element_get_name(demuxer));
    stream->demuxer = name ? name.get() : "";
    if (GstElementFactory *factory = gst_element_get_factory(demuxer))
        stream->demuxerFactory = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    {
        std::lock_guard guard(self->m_mutex);
        self->m_streams.push_back(stream);
    }
    // Flush events are asked for separately because FLUSH_STOP is not a serialized downstream
    // event and would otherwise go unseen.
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
    // Events and buffers are recorded under the same lock the queries take, so a query sees each
    // stream either before or after an update, never halfway through one.
    if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
        if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info))
            self.noteEvent(*probe->stream, event);
    } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        // Each buffer of a list counts as if it had come alone; an empty or missing list records
        // nothing.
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
        // A new stream on the same pad starts over: its old segment no longer counts until a time
        // segment arrives.
        stream.timed = stream.current = false;
        stream.reached = GST_CLOCK_TIME_NONE;
        break;
    }
    case GST_EVENT_CAPS: {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        const GstStructure *structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        // Only the first structure of the caps decides; for example, "audio/mpeg" marks sound,
        // while "video/x-h264" or missing caps do not.
        stream.sound = structure && g_str_has_prefix(gst_structure_get_name(structure), "audio/");
        break;
    }
    case GST_EVENT_SEGMENT: {
        const GstSegment *segment = nullptr;
        gst_event_parse_segment(event, &segment);
        // A segment in any format other than time leaves the stream untimed, and the old segment
        // copy is simply ignored by groups().
        stream.timed = segment && segment->format == GST_FORMAT_TIME;
        if (stream.timed)
            gst_segment_copy_into(segment, &stream.segment);
        stream.current = stream.timed;
        stream.reached = GST_CLOCK_TIME_NONE;
        break;
    }
    case GST_EVENT_FLUSH_STOP: // a seek or a loop: its segment follows
        stream.current = false;
        stream.reached = GST_CLOCK_TIME_NONE;
        break;
    default:
        break;
    }
}

void DeliveredStreams::noteBuffer(Stream &stream, const GstBuffer *buffer)
{
    if (!buffer)
        return;
    // A buffer reaches as far as its presentation time plus its duration, falling back to the
    // decoding time; for example, a PTS of 2.00 s with a 40 ms duration reaches 2.04 s. A buffer
    // with no time at all is skipped.
    GstClockTime end = GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) : GST_BUFFER_DTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(end))
        return;
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        end += GST_BUFFER_DURATION(buffer);
    // Frames come in decoding order: with B-frames the furthest is not always the newest.
    if (!GST_CLOCK_TIME_IS_VALID(stream.reached) || end > stream.reached)
        stream.reached = end;
}

namespace {

// A time of a stream's buffers in the stream's own time (the player never plays backwards or
// faster): an edit list that starts the stream past the beginning of its media (B-frames), or a
// transport stream's first clock reference, gives its segments a start other than 0 and a
// `time` of 0. A time before the start is the start.
double streamSeconds(const GstSegment &segment, GstClockTime position)
{
    // Example: a segment with a start of 80 ms and a time of 0 maps a buffer at 1.08 s to 1.00 s,
    // and a buffer at 50 ms to 0.
    const GstClockTime from = GST_CLOCK_TIME_IS_VALID(segment.start) ? segment.start : 0;
    const GstClockTime time = GST_CLOCK_TIME_IS_VALID(segment.time) ? segment.time : 0;
    const GstClockTime at = position > from ? position - from : 0;
    return double(time + at) / GST_SECOND;
}

} // namespace

// Expects m_mutex to be held by the caller. Groups follow the order in which their demuxers first
// appear, and are keyed by element name, so two demuxers of the same kind stay apart.
std::vector<DeliveredStreams::Group> DeliveredStreams::groups(const std::vector<std::string> &playing) const
{
    std::vector<Group> groups;
    std::vector<std::string> names;
    for (const std::shared_ptr<Stream> &stream : m_streams) {
        // A stream that has not started yet has no id that `playing` could name.
        if (stream->id.empty())
            continue;
        const auto index = std::size_t(std::find(names.begin(), names.end(), stream->demuxer) - names.begin());
        if (index == names.size()) {
            names.push_back(stream->demuxer);
            groups.push_back({stream->demuxerFactory, {}});
        }
        Group &group = groups[index];
        StreamEnds::Stream seen;
        seen.id = stream->id;
        // Every started stream of the demuxer is listed, played or not, so that the rule sees the
        // demuxer's full set of streams.
        seen.plays = std::find(playing.begin(), playing.end(), stream->id) != playing.end();
        if (stream->timed) {
            const GstSegment &segment = stream->segment;
            // Between a flush and the segment that follows it, nothing new has been delivered.
            if (GST_CLOCK_TIME_IS_VALID(segment.stop))
                seen.stop = streamSeconds(segment, segment.stop);
            // With no buffer since the current segment began, or after a flush, the stream counts
            // as having reached its segment's start.
            GstClockTime reached = GST_CLOCK_TIME_IS_VALID(segment.start) ? segment.start : 0;
            if (stream->current && GST_CLOCK_TIME_IS_VALID(stream->reached))
                reached = std::max(reached, stream->reached);
            seen.reached = streamSeconds(segment, reached);
        }
        group.streams.push_back(std::move(seen));
    }
    // A demuxer none of whose streams plays has no say.
    std::erase_if(groups, [](const Group &group) {
        return std::none_of(group.streams.begin(), group.streams.end(), [](const StreamEnds::Stream &s) { return s.plays; });
    });
    return groups;
}

StreamEnds::Judgement DeliveredStreams::atEnd(const std::vector<std::string> &playing, double margin) const
{
    std::lock_guard guard(m_mutex);
    StreamEnds::Judgement overall;
    for (const Group &group : groups(playing)) {
        const StreamEnds::Judgement judged =
            StreamEnds::atEnd(StreamEnds::stopsOf(group.demuxerFactory, group.streams), group.streams, margin);
        // One cut demuxer decides the whole answer at once; otherwise any whole verdict wins over
        // unknown, and the last whole group is the one returned.
        if (judged.verdict == StreamEnds::Verdict::cut)
            return judged;
        if (judged.verdict == StreamEnds::Verdict::whole)
            overall = judged;
    }
    return overall;
}

std::optional<double> DeliveredStreams::length(const std::vector<std::string> &playing) const
{
    std::lock_guard guard(m_mutex);
    std::optional<double> longest;
    for (const Group &group : groups(playing)) {
        const std::optional<double> length =
            StreamEnds::length(StreamEnds::stopsOf(group.demuxerFactory, group.streams), group.streams);
        // A single demuxer that gives no length leaves the total unknown. With no groups at all,
        // the result is also empty.
        if (!length)
            return std::nullopt;
        // The longest group wins: for example, groups of 10.0 s and 12.5 s give 12.5 s.
        longest = std::max(longest.value_or(*length), *length);
    }
    return longest;
}

std::optional<double> DeliveredStreams::endedAt(const std::vector<std::string> &playing) const
{
    std::lock_guard guard(m_mutex);
    std::optional<double> furthest;
    for (const Group &group : groups(playing))
        if (const std::optional<double> ended = StreamEnds::endedAt(group.streams))
            furthest = std::max(furthest.value_or(*ended), *ended);
    return furthest;
}

// Streams are searched in the order their pads appeared; a sound stream whose start event has not
// come yet is passed over.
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
    // The id is copied into the returned string before `event` lets go of the event that owns it.
    return id ? id : "";
}
