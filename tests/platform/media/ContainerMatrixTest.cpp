// Every container the program opens, in every shape whose end a demuxer tells its own way (see
// StreamEnds.h): a whole file plays to its end and again from its start, lasting what its
// picture and chosen sound last; a cut one fails where its container tells lengths, and plays as
// far as its data goes where it does not. The clips are scripts/make-clips' containers/ matrix.
#include "GstPlayer.h"
#include "MediaTestSupport.h"

#include <QSignalSpy>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

using namespace MediaTest;
using Status = MediaPlayer::Status;

namespace {

const QString cannotPlay = QStringLiteral("This format can\u2019t be played");

enum class Outcome {
    whole, // plays to its end twice, lasting `length`
    fails, // plays, then fails when its data runs out: "This format can’t be played"
};

struct MatrixCase {
    const char *clip; // under containers/
    Outcome outcome;
    double length = 0; // seconds, once it has played to its end
    double orLength = 0; // where either of two lengths is right
};

void PrintTo(const MatrixCase &row, std::ostream *out)
{
    *out << row.clip;
}

std::string caseName(const ::testing::TestParamInfo<MatrixCase> &row)
{
    std::string name;
    for (const char *c = row.param.clip; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

constexpr Outcome whole = Outcome::whole;
constexpr Outcome fails = Outcome::fails;

// The picture and the first sound last 2 s unless one of them runs 3 s longer; subtitles and
// second sounds do not play. A cut file holds the first third of a 6 s one: about 2 s of data.
const MatrixCase matrix[] = {
    // qtdemux: a stop per stream.
    {"mp4/plain.mp4", whole, 2.0},
    {"mp4/sound-longer.mp4", whole, 5.0},
    {"mp4/picture-longer.mp4", whole, 5.0},
    {"mp4/subtitle-longer.mp4", whole, 2.0},
    {"mp4/second-sound-longer.mp4", whole, 2.0},
    {"mp4/cut.mp4", fails},
    {"mov/plain.mov", whole, 2.0},
    {"mov/sound-longer.mov", whole, 5.0},
    {"mov/picture-longer.mov", whole, 5.0},
    {"mov/subtitle-longer.mov", whole, 2.0},
    {"mov/second-sound-longer.mov", whole, 2.0},
    {"mov/cut.mov", fails},
    // qtdemux on fragments, matroskademux, oggdemux: one stop for the whole file.
    {"fmp4/plain.mp4", whole, 2.0},
    {"fmp4/sound-longer.mp4", whole, 5.0},
    {"fmp4/picture-longer.mp4", whole, 5.0},
    {"fmp4/subtitle-longer.mp4", whole, 2.0},
    {"fmp4/second-sound-longer.mp4", whole, 2.0},
    {"fmp4/cut.mp4", fails},
    {"mkv/plain.mkv", whole, 2.0},
    {"mkv/sound-longer.mkv", whole, 5.0},
    {"mkv/picture-longer.mkv", whole, 5.0},
    {"mkv/subtitle-longer.mkv", whole, 2.0},
    {"mkv/second-sound-longer.mkv", whole, 2.0},
    {"mkv/cut.mkv", fails},
    {"webm/plain.webm", whole, 2.0},
    {"webm/sound-longer.webm", whole, 5.0},
    {"webm/picture-longer.webm", whole, 5.0},
    {"webm/subtitle-longer.webm", whole, 2.0},
    {"webm/second-sound-longer.webm", whole, 2.0},
    {"webm/cut.webm", fails},
    {"ogg/plain.ogv", whole, 2.0},
    {"ogg/sound-longer.ogv", whole, 5.0},
    {"ogg/picture-longer.ogv", whole, 5.0},
    {"ogg/subtitle-longer.ogv", whole, 2.0},
    // oggmux numbers its streams at random and the first sound is the one that plays: either may be.
    {"ogg/second-sound-longer.ogv", whole, 2.0, 5.0},
    // Ogg's length is where its last page ends: a cut file is a shorter whole one.
    {"ogg/cut.ogv", whole, 1.9},
    // tsdemux, mpegpsdemux, avidemux, flvdemux: no stop, an estimated length; a cut file plays as
    // far as its data and lasts that long.
    {"ts/plain.ts", whole, 2.0},
    {"ts/sound-longer.ts", whole, 5.0},
    {"ts/picture-longer.ts", whole, 5.0},
    {"ts/second-sound-longer.ts", whole, 2.0},
    {"ts/cut.ts", whole, 2.0},
    {"ps/plain.mpg", whole, 2.0},
    {"ps/sound-longer.mpg", whole, 5.0},
    {"ps/picture-longer.mpg", whole, 5.0},
    {"ps/second-sound-longer.mpg", whole, 2.0},
    {"ps/cut.mpg", whole, 2.0},
    {"avi/plain.avi", whole, 2.0},
    {"avi/sound-longer.avi", whole, 5.0},
    {"avi/picture-longer.avi", whole, 5.0},
    {"avi/second-sound-longer.avi", whole, 2.0},
    {"avi/cut.avi", whole, 2.0},
    {"flv/plain.flv", whole, 2.0},
    {"flv/sound-longer.flv", whole, 5.0},
    {"flv/picture-longer.flv", whole, 5.0},
    {"flv/cut.flv", whole, 2.0},
};

// Containers round their tracks' ends to their own units, and a cut ends where its last whole
// frame or packet does.
constexpr double lengthTolerance = 0.2;

class ContainerMatrixTest : public MediaFixture, public ::testing::WithParamInterface<MatrixCase> {};

} // namespace

TEST_P(ContainerMatrixTest, WholeFilesPlayToTheirEndAndCutOnesFailWhereTheContainerTellsLengths)
{
    const MatrixCase &row = GetParam();
    GstPlayer player(clip(QStringLiteral("containers/") + QString::fromUtf8(row.clip)),
                     GstPlayer::Options{GstPlayer::AudioOutput::none});
    ASSERT_TRUE(waitForStatus(player));
    ASSERT_EQ(player.status(), Status::ready) << player.errorText().toStdString();
    QSignalSpy ends(&player, &MediaPlayer::endOfStream);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        int landed = 0;
        player.seekTo(0.0, [&](bool) { ++landed; });
        ASSERT_TRUE(waitFor([&] { return landed > 0; }, 20000));
        player.play();
        // The time never reads past the length, an estimate included.
        double furthestPast = 0;
        ASSERT_TRUE(waitFor([&] {
            if (player.duration() > 0)
                furthestPast = std::max(furthestPast, player.currentTime() - player.duration());
            return ends.count() == round || player.status() == Status::failed;
        }, 40000)) << "neither an end nor a failure came";
        EXPECT_LE(furthestPast, 1e-9) << "the time read past the length";

        if (row.outcome == Outcome::fails) {
            EXPECT_EQ(player.status(), Status::failed);
            EXPECT_EQ(player.errorText(), cannotPlay);
            EXPECT_EQ(ends.count(), 0);
            return;
        }
        ASSERT_EQ(player.status(), Status::ready) << player.errorText().toStdString();
        EXPECT_FALSE(player.isPlaying());
        const bool other = row.orLength > 0 && std::abs(player.duration() - row.orLength) <= lengthTolerance;
        EXPECT_NEAR(player.duration(), other ? row.orLength : row.length, lengthTolerance);
        EXPECT_DOUBLE_EQ(player.currentTime(), player.duration());
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerMatrixTest, ::testing::ValuesIn(matrix), caseName);
