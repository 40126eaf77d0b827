// A player whose GStreamer does not answer in time (a busy machine) is slow, not broken: its
// picture's stream is held at the entrance of its video output past the player's limits, then
// let go; an opening that waits before its pipeline answers (held, inspecting) is slow alike. The
// limits are shortened for the test; nothing else differs from the program's player.
#include "FrameHub.h"
#include "GstPlayer.h"
#include "MediaTestSupport.h"

#include <QSignalSpy>
#include <QVideoFrame>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

using namespace MediaTest;
using Status = MediaPlayer::Status;

namespace {

// Short enough that a hold passes it soon; a step that is merely slow on a busy machine may pass
// it too, so what follows a release waits for the player's answer instead of expecting it at once.
constexpr int limitMs = 400;

// Holds every buffer of the picture before the player's video output while it holds: no frame
// reaches the sinks, so GStreamer answers no opening, pause or seek until it lets go. A flushing
// seek still gets through (the flush wakes the held thread) and its new frames are held again.
class PictureHold {
public:
    PictureHold() = default;
    PictureHold(const PictureHold &) = delete;
    PictureHold &operator=(const PictureHold &) = delete;
    ~PictureHold() { release(); }

    // For GstPlayer::Options::pipelineBuilt.
    void attach(GstElement *pipeline)
    {
        unblock();
        GstElement *videoOutput = nullptr;
        g_object_get(pipeline, "video-sink", &videoOutput, nullptr);
        GstPtr<GstElement> owned(videoOutput);
        m_pad.reset(videoOutput ? gst_element_get_static_pad(videoOutput, "sink") : nullptr);
        if (m_holding)
            block();
    }
    void hold()
    {
        m_holding = true;
        block();
    }
    void release()
    {
        m_holding = false;
        unblock();
    }

private:
    void unblock()
    {
        if (m_pad && m_probe)
            gst_pad_remove_probe(m_pad.get(), std::exchange(m_probe, 0));
    }
    void block()
    {
        if (m_pad && !m_probe)
            m_probe = gst_pad_add_probe(m_pad.get(),
                                        GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER
                                                        | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                                        &keep, nullptr, nullptr);
    }
    static GstPadProbeReturn keep(GstPad *, GstPadProbeInfo *, gpointer) { return GST_PAD_PROBE_OK; }

    GstPtr<GstPad> m_pad;
    gulong m_probe = 0;
    bool m_holding = false;
};

std::unique_ptr<GstPlayer> heldPlayer(const QString &name, PictureHold &hold)
{
    GstPlayer::Options options{GstPlayer::AudioOutput::none};
    options.openLimitMs = limitMs;
    options.stepLimitMs = limitMs;
    options.pipelineBuilt = [&hold](GstElement *pipeline) { hold.attach(pipeline); };
    return std::make_unique<GstPlayer>(clip(name), options);
}

struct Outcome {
    int calls = 0;
    bool finished = false;
    MediaPlayer::Completion record()
    {
        return [this](bool done) {
            ++calls;
            finished = done;
        };
    }
};

double shownSeconds(MediaPlayer &player)
{
    return double(player.frameHub()->currentFrame().startTime()) / 1e6;
}

// Once the player has answered: it shows the frame at `target`, its position there is prerolled,
// and a start runs from there.
void expectWorkingAt(MediaPlayer &player, double target)
{
    ASSERT_TRUE(waitFor([&] { return !player.isStalled() && std::abs(shownSeconds(player) - target) < frameSeconds; }))
        << "stalled " << player.isStalled() << ", shown frame at " << shownSeconds(player);
    EXPECT_EQ(player.status(), Status::ready);
    EXPECT_NEAR(player.currentTime(), target, frameSeconds);
    // A preroll that is slow on its own (the machine is busy) hears false at the limit: it is
    // asked again once the player has answered.
    bool prerolled = false;
    for (int attempt = 0; attempt < 5 && !prerolled; ++attempt) {
        ASSERT_TRUE(waitFor([&] { return !player.isStalled(); }));
        Outcome preroll;
        player.preroll(preroll.record());
        ASSERT_TRUE(waitFor([&] { return preroll.calls > 0; }));
        prerolled = preroll.finished;
    }
    EXPECT_TRUE(prerolled);
    player.startAt(player.clockNow() + 100'000'000);
    EXPECT_TRUE(waitFor([&] { return player.currentTime() > target + 0.3; }, 10000)) << player.currentTime();
    EXPECT_TRUE(player.isPlaying());
}

} // namespace

TEST_F(MediaFixture, AnOpeningHeldPastTheLimitIsStalledNotFailedAndOpensOnceLetGo)
{
    PictureHold hold;
    hold.hold();
    auto player = heldPlayer(QStringLiteral("hd-1280x720-4s-bframes.mp4"), hold);
    QSignalSpy stalledSpy(player.get(), &MediaPlayer::stalledChanged);
    Outcome preroll;
    player->preroll(preroll.record());
    player->seekTo(1.5);

    ASSERT_TRUE(waitFor([&] { return player->isStalled(); }))
        << "status " << int(player->status()) << " " << player->errorText().toStdString();
    EXPECT_EQ(player->status(), Status::unknown);
    EXPECT_TRUE(player->errorText().isEmpty());
    EXPECT_TRUE(player->hasPipeline());
    ASSERT_TRUE(waitFor([&] { return preroll.calls > 0; }, 5000));
    EXPECT_FALSE(preroll.finished);
    // Asked while stalled: told at once.
    Outcome another;
    player->preroll(another.record());
    ASSERT_TRUE(waitFor([&] { return another.calls > 0; }, 5000));
    EXPECT_FALSE(another.finished);
    // Well past the limit it is still only slow.
    QSignalSpy statusSpy(player.get(), &MediaPlayer::statusChanged);
    EXPECT_FALSE(statusSpy.wait(3 * limitMs));
    EXPECT_EQ(player->status(), Status::unknown);

    hold.release();
    ASSERT_TRUE(waitForStatus(*player));
    EXPECT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    EXPECT_NEAR(player->duration(), 4.0, 0.05);
    // The seek asked while it opened goes out after the late answer.
    expectWorkingAt(*player, 1.5);
    EXPECT_GE(stalledSpy.count(), 2);
    EXPECT_EQ(preroll.calls, 1);
}

TEST_F(MediaFixture, AStepHeldPastTheLimitIsStalledAndLandsOnceLetGo)
{
    PictureHold hold;
    auto player = heldPlayer(QStringLiteral("hd-1280x720-4s-bframes.mp4"), hold);
    ASSERT_TRUE(waitForStatus(*player));
    ASSERT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
    ASSERT_TRUE(waitFor([&] { return !player->isStalled(); }));

    hold.hold();
    Outcome seek;
    player->seekTo(1.0, seek.record());
    ASSERT_TRUE(waitFor([&] { return seek.calls > 0; }, 10000));
    EXPECT_FALSE(seek.finished);
    EXPECT_TRUE(player->isStalled());
    EXPECT_EQ(player->status(), Status::ready);
    // While stalled a preroll hears at once that the position is not prerolled, and the next
    // seek is told so too but goes out once GStreamer has answered.
    Outcome preroll;
    player->preroll(preroll.record());
    Outcome next;
    player->seekTo(2.5, next.record());
    ASSERT_TRUE(waitFor([&] { return preroll.calls > 0 && next.calls > 0; }, 5000));
    EXPECT_FALSE(preroll.finished);
    EXPECT_FALSE(next.finished);
    EXPECT_TRUE(player->isStalled());
    EXPECT_EQ(player->status(), Status::ready);

    QSignalSpy stalledSpy(player.get(), &MediaPlayer::stalledChanged);
    hold.release();
    expectWorkingAt(*player, 2.5);
    EXPECT_GE(stalledSpy.count(), 1);
    EXPECT_EQ(seek.calls, 1);
    EXPECT_EQ(next.calls, 1);
}

namespace {

struct OpeningWait {
    const char *name;
    bool held; // made held and opened only after the limit; else its inspection is held
};

void PrintTo(const OpeningWait &row, std::ostream *out)
{
    *out << row.name;
}

class GstPlayerOpeningWaitTest : public MediaFixture, public ::testing::WithParamInterface<OpeningWait> {};

} // namespace

// The opening's limit runs from the player's making, whatever the opening waits on before any
// pipeline answers: the player says that it is stalled once it passes, and no longer once the
// opening ends.
TEST_P(GstPlayerOpeningWaitTest, AnOpeningThatWaitsPastTheLimitIsStalledUntilItEnds)
{
    const QString path = clip(QStringLiteral("sd-640x480-3s.mp4"));
    AtFileOpening opening(path, GetParam().held ? AtFileOpening::Action::count : AtFileOpening::Action::hold);
    GstPlayer::Options options{GstPlayer::AudioOutput::none, false};
    options.openLimitMs = limitMs;
    options.held = GetParam().held;
    GstPlayer player(path, options);
    QSignalSpy stalledSpy(&player, &MediaPlayer::stalledChanged);

    ASSERT_TRUE(waitFor([&] { return player.isStalled(); })) << "status " << int(player.status());
    EXPECT_EQ(player.status(), Status::unknown);
    EXPECT_TRUE(player.errorText().isEmpty());
    EXPECT_FALSE(player.hasPipeline());
    EXPECT_EQ(opening.openings(), GetParam().held ? 0 : 1);
    EXPECT_EQ(stalledSpy.count(), 1);

    if (GetParam().held)
        player.openHeld(GstPlayer::AudioOutput::none);
    else
        opening.release();
    ASSERT_TRUE(waitForStatus(player));
    EXPECT_EQ(player.status(), Status::ready) << player.errorText().toStdString();
    EXPECT_FALSE(player.isStalled());
    EXPECT_EQ(stalledSpy.count(), 2);
    EXPECT_NEAR(player.duration(), 3.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Waits, GstPlayerOpeningWaitTest,
                         ::testing::Values(OpeningWait{"held", true}, OpeningWait{"inspecting", false}),
                         [](const ::testing::TestParamInfo<OpeningWait> &row) { return std::string(row.param.name); });

// A machine too busy to open the file within the inspection's limit, every time: each look that
// passes its limit is followed by a longer one, until one opens it. The first limit here is
// shorter than any opening takes.
TEST_F(MediaFixture, AnInspectionPastItsLimitLooksAgainForLongerUntilItOpens)
{
    const QString path = clip(QStringLiteral("hd-1280x720-4s-bframes.mp4"));
    AtFileOpening openings(path, AtFileOpening::Action::count);
    GstPlayer::Options options{GstPlayer::AudioOutput::none, false};
    options.inspectionLimitMs = 1;
    GstPlayer player(path, options);

    ASSERT_TRUE(waitForStatus(player)) << "still opening after " << openings.openings() << " looks";
    EXPECT_EQ(player.status(), Status::ready) << player.errorText().toStdString();
    EXPECT_GT(openings.openings(), 1);
    EXPECT_NEAR(player.duration(), 4.0, 0.05);
    EXPECT_EQ(player.presentationSize(), QSize(1280, 720));
    EXPECT_FALSE(player.hasPipeline());
    EXPECT_FALSE(player.frameHub()->currentImage().isNull());
}
