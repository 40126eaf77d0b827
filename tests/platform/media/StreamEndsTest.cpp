// The end-of-data rule of each demuxer, on what each demuxer installed here tells of the clips of
// scripts/make-clips' container matrix (stops and how far each stream got, in seconds).
#include "StreamEnds.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

using StreamEnds::Stops;
using StreamEnds::Stream;
using StreamEnds::Verdict;

namespace {

struct EndCase {
    const char *name;
    const char *demuxer;
    std::vector<Stream> streams;
    Stops stops;
    Verdict verdict;
    std::optional<double> length;
    const char *cutStream = ""; // of a cut: the stream found short
};

void PrintTo(const EndCase &row, std::ostream *out)
{
    *out << row.name;
}

constexpr double margin = 0.5;
constexpr auto none = std::nullopt;

Stream playing(const char *id, std::optional<double> stop, double reached)
{
    return {id, true, stop, reached};
}
Stream notPlaying(const char *id, std::optional<double> stop, double reached)
{
    return {id, false, stop, reached};
}

const EndCase cases[] = {
    // qtdemux, a plain MP4 or MOV: each stream stops at its own length.
    {"Mp4Plain", "qtdemux", {playing("v", 2.0, 2.0), playing("a", 2.021, 2.021)},
     Stops::perStream, Verdict::whole, 2.021},
    {"Mp4PictureLonger", "qtdemux", {playing("v", 5.0, 5.0), playing("a", 2.021, 2.021)},
     Stops::perStream, Verdict::whole, 5.0},
    {"Mp4SubtitleLonger", "qtdemux",
     {playing("v", 2.0, 2.0), playing("a", 2.021, 2.021), notPlaying("t", 5.5, 5.5)},
     Stops::perStream, Verdict::whole, 2.021},
    {"Mp4SecondSoundLongerNotReadToItsEnd", "qtdemux",
     {playing("v", 2.0, 2.0), playing("a", 2.021, 2.021), notPlaying("a2", 5.021, 4.139)},
     Stops::perStream, Verdict::whole, 2.021},
    {"Mp4Cut", "qtdemux", {playing("v", 6.0, 2.033), playing("a", 6.021, 2.048)},
     Stops::perStream, Verdict::cut, 6.021, "v"},
    {"Mp4SoundShorterSoughtPastItsEnd", "qtdemux", {playing("v", 5.0, 5.0), playing("a", 2.021, 3.5)},
     Stops::perStream, Verdict::whole, 5.0},
    {"Mp4WithinTheMargin", "qtdemux", {playing("v", 2.0, 1.6), playing("a", 2.021, 2.021)},
     Stops::perStream, Verdict::whole, 2.021},
    // qtdemux on a fragmented MP4: every stream stops at the file's length.
    {"FragmentedSoundLonger", "qtdemux", {playing("v", 5.0213, 2.0), playing("a", 5.021, 5.021)},
     Stops::oneForTheFile, Verdict::whole, 5.0213},
    {"FragmentedSubtitleLonger", "qtdemux",
     {playing("v", 6.0, 2.0), playing("a", 6.0, 2.021), notPlaying("t", 6.0, 6.0)},
     Stops::oneForTheFile, Verdict::unknown, none},
    {"FragmentedSecondSoundLonger", "qtdemux",
     {playing("v", 5.021, 2.0), playing("a", 5.021, 2.021), notPlaying("a2", 5.021, 5.021)},
     Stops::oneForTheFile, Verdict::unknown, none},
    {"FragmentedCut", "qtdemux", {playing("v", 6.021, 2.0), playing("a", 6.021, 2.005)},
     Stops::oneForTheFile, Verdict::cut, 6.021, "a"},
    {"FragmentedStillBeingWritten", "qtdemux", {playing("v", none, 2.0)},
     Stops::oneForTheFile, Verdict::unknown, none},
    // matroskademux (Matroska, WebM): no stop before a seek, the file's after.
    {"MatroskaSoundLonger", "matroskademux", {playing("v", 5.021, 2.0), playing("a", 5.021, 5.021)},
     Stops::oneForTheFile, Verdict::whole, 5.021},
    {"MatroskaPictureLonger", "matroskademux", {playing("v", 5.0, 5.0), playing("a", 5.0, 2.021)},
     Stops::oneForTheFile, Verdict::whole, 5.0},
    {"MatroskaSubtitleLonger", "matroskademux",
     {playing("v", 6.0, 2.0), playing("a", 6.0, 2.021), notPlaying("t", 6.0, 6.0)},
     Stops::oneForTheFile, Verdict::unknown, none},
    {"MatroskaCut", "matroskademux", {playing("v", 6.021, 2.033), playing("a", 6.021, 2.048)},
     Stops::oneForTheFile, Verdict::cut, 6.021, "a"},
    {"MatroskaBeforeASeek", "matroskademux", {playing("v", none, 2.0), playing("a", none, 2.021)},
     Stops::oneForTheFile, Verdict::unknown, none},
    // oggdemux: every stream stops where the file's last page does.
    {"OggSoundLonger", "oggdemux", {playing("v", 5.0, 1.933), playing("a", 5.0, 5.0)},
     Stops::oneForTheFile, Verdict::whole, 5.0},
    {"OggKateSubtitleLonger", "oggdemux",
     {playing("v", 5.5, 1.933), playing("a", 5.5, 2.0), notPlaying("k", 5.5, 6.0)},
     Stops::oneForTheFile, Verdict::unknown, none},
    {"OggCutReadsAsAShorterWholeFile", "oggdemux", {playing("v", 1.933, 1.933), playing("a", 1.933, 1.505)},
     Stops::oneForTheFile, Verdict::whole, 1.933},
    // The others tell no stop.
    {"TransportStream", "tsdemux", {playing("v", none, 1.967), playing("a", none, 5.013)},
     Stops::none, Verdict::unknown, none},
    {"ProgramStream", "mpegpsdemux", {playing("v", none, 1.967), playing("a", none, 2.005)},
     Stops::none, Verdict::unknown, none},
    {"Avi", "avidemux", {playing("v", none, 2.0), playing("a", none, 5.04)},
     Stops::none, Verdict::unknown, none},
    {"Flv", "flvdemux", {playing("v", none, 2.0), playing("a", none, 2.026)},
     Stops::none, Verdict::unknown, none},
    {"AnUnknownDemuxerEvenWithStops", "somedemux", {playing("v", 6.0, 2.0)},
     Stops::none, Verdict::unknown, none},
};

class StreamEndsTest : public ::testing::TestWithParam<EndCase> {};

} // namespace

TEST_P(StreamEndsTest, JudgesTheEndAndTellsTheLengthAsTheDemuxerTellsStops)
{
    const EndCase &row = GetParam();
    const Stops stops = StreamEnds::stopsOf(row.demuxer, row.streams);
    EXPECT_EQ(stops, row.stops);
    const StreamEnds::Judgement judged = StreamEnds::atEnd(stops, row.streams, margin);
    EXPECT_EQ(judged.verdict, row.verdict);
    EXPECT_EQ(judged.streamId, row.cutStream);
    EXPECT_EQ(StreamEnds::length(stops, row.streams), row.length);
}

INSTANTIATE_TEST_SUITE_P(Demuxers, StreamEndsTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<EndCase> &row) { return std::string(row.param.name); });

// A video that ended whole ended where the furthest of its playing streams did; the streams
// that do not play have no say.
TEST(StreamEndsEndedAt, IsTheFurthestOfThePlayingStreams)
{
    EXPECT_EQ(StreamEnds::endedAt({playing("v", none, 1.967), playing("a", none, 5.013), notPlaying("a2", none, 5.9)}),
              5.013);
    EXPECT_EQ(StreamEnds::endedAt({notPlaying("t", 6.0, 6.0)}), std::nullopt);
}
