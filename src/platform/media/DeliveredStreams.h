// What the demuxers of one pipeline handed on, per stream: how far its newest data reached, and
// where its current segment stops. At the end of the stream this tells a whole file from one
// whose data ran out, whatever the sinks managed to show of it (frames dropped as late count as
// delivered) and whatever the container's duration says (the longest of all its tracks, or an
// estimate); the same stops tell how long what plays lasts. Each demuxer tells stops its own way:
// StreamEnds holds the rule per demuxer, this record feeds it.
//
// The probes on the demuxer's pads hold the record (shared); the streaming threads write it, the
// main thread reads it. A std::mutex guards it: it lives as long as its last probe, and nothing
// of it is torn down behind a streaming thread's back.
#pragma once

#include <gst/gst.h>

#include "StreamEnds.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DeliveredStreams : public std::enable_shared_from_this<DeliveredStreams> {
public:
    static std::shared_ptr<DeliveredStreams> make();

    // Any thread, as the pipeline makes `demuxer`: its pads are watched from the moment they
    // appear.
    void watch(GstElement *demuxer);

    // At the end of the data, whether the streams named by `playing` (the chosen picture and
    // sound) ended whole or short of where their demuxers say they stop (`margin` seconds allowed
    // for the rounding of durations). Cut when any demuxer's streams are; unknown when none tells.
    StreamEnds::Judgement atEnd(const std::vector<std::string> &playing, double margin) const;

    // How long the streams named by `playing` last, in their own time, when their demuxers tell
    // it (see StreamEnds::length()); nothing when none is named or a demuxer does not tell.
    std::optional<double> length(const std::vector<std::string> &playing) const;

    // How far the data of the streams named by `playing` reached, in their own time.
    std::optional<double> endedAt(const std::vector<std::string> &playing) const;

    // The id of the first stream of sound the demuxers made (the one a player chooses when
    // nothing else is asked), empty when there is none.
    std::string firstSoundId() const;

    // The id of the stream whose data reaches `pad` now; empty when none has started there.
    static std::string streamIdAt(GstPad *pad);

private:
    struct Stream {
        std::string id;
        bool sound = false;
        std::string demuxer;        // the name of the element that made it
        std::string demuxerFactory; // and of its kind: qtdemux, matroskademux, ...
        // The latest segment in time (kept through a flush, which a segment always follows: a
        // length asked for meanwhile stays what it was), and whether it is the current one.
        GstSegment segment{};
        bool timed = false;
        bool current = false;
        // End of the furthest buffer since the segment began; NONE before any.
        GstClockTime reached = GST_CLOCK_TIME_NONE;
    };
    struct Probe;

    DeliveredStreams() = default;
    static void onPadAdded(GstElement *demuxer, GstPad *pad, gpointer data);
    static GstPadProbeReturn onData(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    void noteEvent(Stream &stream, GstEvent *event);
    void noteBuffer(Stream &stream, const GstBuffer *buffer);
    // The streams of each demuxer of which one of `playing` is, as the rule sees them (the lock
    // held), with that demuxer's kind.
    struct Group {
        std::string demuxerFactory;
        std::vector<StreamEnds::Stream> streams;
    };
    std::vector<Group> groups(const std::vector<std::string> &playing) const;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Stream>> m_streams;
};
