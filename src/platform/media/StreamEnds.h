// At the end of a video: did its data end where the file says it ends, or short of it (a copy cut
// short, a file cut or written over while it plays)? And how long does what plays last? Both
// from what one demuxer told about its streams, each demuxer in its own way:
//
//   demuxer (file)            where a stream's segment stops
//   qtdemux (MP4, MOV)        at that stream's own length, from its media header and edit list
//   qtdemux (fragmented MP4)  every stream at the file's length (the longest track's end), when
//                             the header tells it; unknown in a file still being written
//   matroskademux (MKV, WebM) unknown at first; after a seek every stream at the file's length,
//                             when the file tells one
//   oggdemux (Ogg)            every stream at the time of the file's last page, which the data
//                             itself sets: a cut file reads as a shorter whole one
//   tsdemux, mpegpsdemux,     unknown (the length is an estimate of the container's: from the
//   avidemux, flvdemux        clock references, the bit rate or the index)
//
// So the rule comes in three kinds. Per stream: each stream that plays is judged against its own
// stop. One stop for the file: the file is cut only when the furthest of its streams stops short
// of it, and only when every stream plays (a subtitle, data or second sound track that does not
// play may be what runs to the stop, and how far it got says nothing). No stop: no verdict. A
// stream with an unknown stop never counts as cut. qtdemux tells stops per stream unless every
// stream stops at one time, which is the fragmented file's single stop (or tracks of one length,
// where both rules agree).
//
// Pure logic, so that each demuxer's rule is tested on its own; DeliveredStreams feeds it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StreamEnds {

enum class Stops {
    perStream,
    oneForTheFile,
    none,
};

// One stream of one demuxer, in the stream's own time (seconds).
struct Stream {
    std::string id;
    bool plays = false; // the chosen picture or sound
    // Where its current segment stops; nothing when the demuxer does not tell.
    std::optional<double> stop;
    // How far its data reached since the segment began (the segment's start before any data).
    double reached = 0;
};

enum class Verdict {
    whole,   // every judged stream reached its stop
    cut,     // a stream's data ended more than the margin before its stop
    unknown, // this demuxer tells too little for a verdict
};

struct Judgement {
    Verdict verdict = Verdict::unknown;
    // Of a cut: the stream whose data ended short, how far it got and where it should stop.
    std::string streamId;
    double reached = 0;
    double stop = 0;
};

// How `demuxer` (its factory's name) tells where `streams` stop.
Stops stopsOf(std::string_view demuxer, const std::vector<Stream> &streams);

// The verdict at the end of the data, with `margin` seconds for the rounding of a container's
// durations.
Judgement atEnd(Stops stops, const std::vector<Stream> &streams, double margin);

// How long the streams that play last, when the demuxer tells it: the latest stop of the streams
// that play (per stream), or the file's stop when every stream plays. Nothing otherwise (the
// container's duration is then an estimate, or the length of a track that does not play).
std::optional<double> length(Stops stops, const std::vector<Stream> &streams);

// How far the streams that play got: where a video that ended whole ended. Nothing when none plays.
std::optional<double> endedAt(const std::vector<Stream> &streams);

} // namespace StreamEnds
