/*
 * Decides at the end of a video whether its streams' data reached their stops, and how long the
 * playing streams last. stopsOf picks one of three rules from the demuxer's name and the stops it
 * told; atEnd, length and endedAt then apply that rule to the same stream list.
 */
#include "StreamEnds.h"

#include <algorithm>
#include <cmath>

namespace StreamEnds {

namespace {

// Stops of tracks with different time scales, converted from one duration of the file, differ by
// their rounding.
constexpr double sameStop = 0.005;

// False on an empty list, so a demuxer with no streams gets no one-stop verdict or length.
bool everyStreamPlays(const std::vector<Stream> &streams)
{
    return !streams.empty()
        && std::all_of(streams.begin(), streams.end(), [](const Stream &stream) { return stream.plays; });
}

// The file's one stop: every stream that tells one tells the same.
std::optional<double> commonStop(const std::vector<Stream> &streams)
{
    // The latest stop told wins: 10.000 and 10.004 give 10.004.
    std::optional<double> stop;
    for (const Stream &stream : streams)
        if (stream.stop)
            stop = std::max(stop.value_or(*stream.stop), *stream.stop);
    return stop;
}

} // namespace

Stops stopsOf(std::string_view demuxer, const std::vector<Stream> &streams)
{
    if (demuxer == "matroskademux" || demuxer == "oggdemux")
        return Stops::oneForTheFile;
    if (demuxer != "qtdemux")
        return Stops::none;
    std::optional<double> first;
    for (const Stream &stream : streams) {
        if (!stream.stop)
            continue;
        // Each stop is compared with the previous told one, not the earliest: 10.000, 10.004,
        // 10.008 stay one stop, while 10.0 then 12.5 is per stream.
        if (first && std::abs(*stream.stop - *first) > sameStop)
            return Stops::perStream;
        first = stream.stop;
    }
    return Stops::oneForTheFile;
}

Judgement atEnd(Stops stops, const std::vector<Stream> &streams, double margin)
{
    switch (stops) {
    case Stops::perStream: {
        bool judged = false;
        for (const Stream &stream : streams) {
            if (!stream.plays || !stream.stop)
                continue;
            // The first playing stream short by more than the margin is reported: reached 9.8,
            // stop 10, margin 0.1 is cut.
            if (stream.reached < *stream.stop - margin)
                return {Verdict::cut, stream.id, stream.reached, *stream.stop};
            judged = true;
        }
        // Unknown when no playing stream told a stop.
        return {judged ? Verdict::whole : Verdict::unknown, {}, 0, 0};
    }
    case Stops::oneForTheFile: {
        const std::optional<double> stop = commonStop(streams);
        if (!stop || !everyStreamPlays(streams))
            return {};
        // The list is not empty here, since everyStreamPlays returned true.
        const auto furthest = std::max_element(streams.begin(), streams.end(),
                                               [](const Stream &a, const Stream &b) { return a.reached < b.reached; });
        if (furthest->reached < *stop - margin)
            return {Verdict::cut, furthest->id, furthest->reached, *stop};
        return {Verdict::whole, {}, 0, 0};
    }
    case Stops::none:
        break;
    }
    return {};
}

std::optional<double> length(Stops stops, const std::vector<Stream> &streams)
{
    switch (stops) {
    case Stops::perStream: {
        std::optional<double> longest;
        for (const Stream &stream : streams) {
            if (!stream.plays)
                continue;
            // One playing stream without a stop makes the whole length unknown.
            if (!stream.stop)
                return std::nullopt;
            longest = std::max(longest.value_or(*stream.stop), *stream.stop);
        }
        return longest;
    }
    case Stops::oneForTheFile:
        return everyStreamPlays(streams) ? commonStop(streams) : std::nullopt;
    case Stops::none:
        break;
    }
    return std::nullopt;
}

std::optional<double> endedAt(const std::vector<Stream> &streams)
{
    std::optional<double> furthest;
    for (const Stream &stream : streams)
        if (stream.plays)
            furthest = std::max(furthest.value_or(stream.reached), stream.reached);
    return furthest;
}

} // namespace StreamEnds
