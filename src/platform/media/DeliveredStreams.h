// What the demuxer of one pipeline handed on, per stream of picture or sound: how far the newest
// data of the stream reached, and where its current segment ends. At the end of the stream this
// tells a whole file from one whose data ran out, whatever the sinks managed to show of it (frames
// dropped as late count as delivered) and whatever the container's duration says (the longest of
// all its tracks, or an estimate).
//
// Some demuxers give each stream a segment that stops at that stream's own length (qtdemux: from
// its media header and edit list); others leave the stop unknown (matroskademux, tsdemux). A
// stream with an unknown stop never counts as cut.
//
// The same stops tell how long a video lasts: the longest of the streams that play, in their own
// time. The container's duration is the longest of all its tracks (a subtitle or a second sound
// running past the picture), or an estimate.
//
// The probes on the demuxer's pads hold the record (shared); the streaming threads write it, the
// main thread reads it. A std::mutex guards it: it lives as long as its last probe, and nothing
// of it is torn down behind a streaming thread's back.
#pragma once

#include <gst/gst.h>

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DeliveredStreams : public std::enable_shared_from_this<DeliveredStreams> {
public:
    // A stream that stopped short of its segment's stop.
    struct Shortfall {
        QString streamId;
        double reached = 0; // seconds
        double stop = 0;    // seconds
    };

    static std::shared_ptr<DeliveredStreams> make();

    // Any thread, as the pipeline makes `demuxer`: its pads are watched from the moment they
    // appear.
    void watch(GstElement *demuxer);

    // Which of the streams named by `streamIds` (the streams that play) stopped more than
    // `margin` seconds before its segment's stop; the first found, or nothing. Streams of
    // neither picture nor sound, streams not named, and streams with an unknown stop never do.
    std::optional<Shortfall> cutShort(const std::vector<std::string> &streamIds, double margin) const;

    // How long the streams named by `streamIds` last: the latest of their segments' stops, in
    // the time of the streams. Nothing when one of them is not a known stream of picture or
    // sound, or its demuxer does not tell where it stops; nothing when none is named.
    std::optional<double> length(const std::vector<std::string> &streamIds) const;

    // The id of the first stream of sound the demuxers made (the one a player chooses when
    // nothing else is asked), empty when there is none.
    std::string firstSoundId() const;

    // The id of the stream whose data reaches `pad` now; empty when none has started there.
    static std::string streamIdAt(GstPad *pad);

private:
    struct Stream {
        std::string id;
        bool pictureOrSound = false;
        bool sound = false;
        // Of the current segment, in the time of the stream's own buffers.
        GstClockTime start = GST_CLOCK_TIME_NONE;
        GstClockTime stop = GST_CLOCK_TIME_NONE;
        // End of the furthest buffer since the segment began; NONE before any.
        GstClockTime reached = GST_CLOCK_TIME_NONE;
        // Where the stream stops in stream time, from its latest segment; kept through a flush
        // (a seek leaves the stop where it was). NONE while no segment has told it.
        GstClockTime length = GST_CLOCK_TIME_NONE;
    };
    struct Probe;

    DeliveredStreams() = default;
    static void onPadAdded(GstElement *demuxer, GstPad *pad, gpointer data);
    static GstPadProbeReturn onData(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    void noteEvent(Stream &stream, GstEvent *event);
    void noteBuffer(Stream &stream, const GstBuffer *buffer);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Stream>> m_streams;
};
