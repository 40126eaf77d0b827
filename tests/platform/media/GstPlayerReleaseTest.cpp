// A pipeline that a player lets go is freed, with everything in it: nothing the player left
// with GStreamer (messages, callbacks, probes) keeps the playbin or its elements alive once it
// has stopped; and it has stopped by the time the media runtime shuts down.
#include "GstPlayer.h"
#include "MediaRuntime.h"
#include "MediaTestSupport.h"

#include <gst/gst.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace MediaTest;
using Status = MediaPlayer::Status;

namespace {

// The top-level pipeline that holds `element`; null when it is in none.
GstPtr<GstElement> pipelineOf(GstElement *element)
{
    GstPtr<GstObject> at(element ? GST_OBJECT(gst_object_ref(element)) : nullptr);
    while (at) {
        GstPtr<GstObject> parent(gst_object_get_parent(at.get()));
        if (!parent)
            break;
        at = std::move(parent);
    }
    if (!at || !GST_IS_PIPELINE(at.get()))
        return nullptr;
    return GstPtr<GstElement>(GST_ELEMENT(at.release()));
}

// Options whose sound sink, a fake one on the clock, is stored in `sink` when the pipeline is
// made: it leads to the pipeline it ends up in.
GstPlayer::Options withSoundSinkIn(GstElement *&sink)
{
    GstPlayer::Options options{GstPlayer::AudioOutput::none};
    options.makeAudioSink = [&sink] {
        GstElement *made = gst_element_factory_make("fakesink", nullptr);
        if (made)
            g_object_set(made, "sync", TRUE, nullptr);
        sink = made;
        return GstPtr<GstElement>(made ? GST_ELEMENT(gst_object_ref_sink(made)) : nullptr);
    };
    return options;
}

// Watches an object without keeping it alive; safe whichever thread lets it go.
class Watched {
public:
    explicit Watched(gpointer object) { g_weak_ref_init(&m_ref, object); }
    ~Watched() { g_weak_ref_clear(&m_ref); }
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;
    bool finalized()
    {
        gpointer object = g_weak_ref_get(&m_ref);
        if (!object)
            return true;
        g_object_unref(object);
        return false;
    }

private:
    GWeakRef m_ref;
};

enum class LetGo { destroyed, destroyedAfterSeek, destroyedWhilePlaying, noLongerNeeded };

struct ReleaseCase {
    const char *name;
    LetGo how;
};

void PrintTo(const ReleaseCase &c, std::ostream *out)
{
    *out << c.name;
}

} // namespace

class GstPlayerReleaseTest : public MediaFixture, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(GstPlayerReleaseTest, ThePlaybinAndItsSinksAreFreedOnceThePlayerLetsThemGo)
{
    const ReleaseCase &c = GetParam();
    // The sound sink leads to the pipeline it ends up in, and is freed only with the player's
    // last hold on that pipeline's callbacks.
    GstElement *sink = nullptr;
    const GstPlayer::Options options = withSoundSinkIn(sink);
    auto player = std::make_unique<GstPlayer>(clip(QStringLiteral("sd-640x480-3s.mp4")), options);
    ASSERT_TRUE(waitForStatus(*player));
    ASSERT_EQ(player->status(), Status::ready) << player->errorText().toStdString();

    std::unique_ptr<Watched> pipeline;
    {
        GstPtr<GstElement> found = pipelineOf(sink);
        ASSERT_TRUE(found) << "the sound sink is in no pipeline";
        pipeline = std::make_unique<Watched>(found.get());
    }
    Watched soundSink(sink);

    switch (c.how) {
    case LetGo::destroyed:
        player.reset();
        break;
    case LetGo::destroyedAfterSeek: {
        bool finished = false;
        player->seekTo(1.0, [&](bool done) { finished = done; });
        ASSERT_TRUE(waitFor([&] { return finished; }, 10000));
        player.reset();
        break;
    }
    case LetGo::destroyedWhilePlaying:
        player->play();
        ASSERT_TRUE(waitFor([&] { return player->currentTime() > 0.3; }, 10000));
        player.reset();
        break;
    case LetGo::noLongerNeeded:
        player->setNeeded(false);
        ASSERT_TRUE(waitFor([&] { return !player->hasPipeline(); }, 5000));
        break;
    }
    // The pipeline stops on the player's strand; the last reference goes after that.
    EXPECT_TRUE(waitFor([&] { return pipeline->finalized(); }, 15000));
    EXPECT_TRUE(waitFor([&] { return soundSink.finalized(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Ways, GstPlayerReleaseTest,
                         ::testing::Values(ReleaseCase{"Destroyed", LetGo::destroyed},
                                           ReleaseCase{"DestroyedAfterASeek", LetGo::destroyedAfterSeek},
                                           ReleaseCase{"DestroyedWhilePlaying", LetGo::destroyedWhilePlaying},
                                           ReleaseCase{"NoLongerNeeded", LetGo::noLongerNeeded}),
                         [](const ::testing::TestParamInfo<ReleaseCase> &row) { return std::string(row.param.name); });

// What main waits for before the statics are destroyed: once the runtime's shutdown returns,
// every pipeline that a player let go, playing or paused, has stopped, so none of its streaming
// threads is left running into the process's teardown.
TEST_F(MediaFixture, ShutdownReturnsOnceEveryPipelineLetGoHasStopped)
{
    struct Opened {
        std::unique_ptr<GstPlayer> player;
        GstPtr<GstElement> pipeline; // kept to read its state after the player lets it go
    };
    GstElement *sinks[2] = {}; // the first player plays, the second stays paused
    std::vector<Opened> opened;
    for (int i : {0, 1}) {
        GstElement *&sink = sinks[i];
        const bool playing = i == 0;
        const GstPlayer::Options options = withSoundSinkIn(sink);
        auto player = std::make_unique<GstPlayer>(clip(QStringLiteral("sd-640x480-3s.mp4")), options);
        ASSERT_TRUE(waitForStatus(*player));
        ASSERT_EQ(player->status(), Status::ready) << player->errorText().toStdString();
        if (playing) {
            player->play();
            ASSERT_TRUE(waitFor([&] { return player->currentTime() > 0.3; }, 10000));
        }
        GstPtr<GstElement> pipeline = pipelineOf(sink);
        ASSERT_TRUE(pipeline) << "the sound sink is in no pipeline";
        opened.push_back({std::move(player), std::move(pipeline)});
    }

    for (Opened &each : opened)
        each.player.reset();
    MediaRuntime::shutdown();

    for (const Opened &each : opened) {
        GstState state = GST_STATE_VOID_PENDING;
        gst_element_get_state(each.pipeline.get(), &state, nullptr, 0);
        EXPECT_STREQ(gst_element_state_get_name(state), "NULL");
    }
}
