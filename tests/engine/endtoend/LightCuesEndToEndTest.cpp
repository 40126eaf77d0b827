// Cues played through a real GStreamer player, their notes heard through a JACK server: they
// leave in order, each near the moment its time passes on the master's clock, also while the
// main thread is blocked.
#include "EngineFixture.h"
#include "GstPlayerFactory.h"
#include "JackMidiCapture.h"
#include "MIDIOut.h"
#include "SystemClock.h"

#include <QDir>
#include <QGuiApplication>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// QVideoSink, behind every player's frames, needs a GUI application; no display is used.
void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "light-cues-end-to-end";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the test process
}

// Both the players' clock and the capture's steady clock are CLOCK_MONOTONIC.
qint64 nanoseconds(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// Generous: a JACK period of the test server is 21 ms and CI machines are busy.
constexpr qint64 lateLimitNs = 250'000'000;
// A cue leaves at its time, not ahead of it; a little slack for the sampling of the position.
constexpr qint64 earlyLimitNs = 3'000'000;

// One shown video of the 3 s clip on a real player, the real MIDI output, and a capture client
// that hears the output's virtual source.
class LightCuesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(capture.isOpen()) << "no JACK server answers";
        ASSERT_TRUE(capture.addInput("lights"));
        ASSERT_TRUE(midi.isReady());
        ASSERT_EQ(capture.connectSources("Vantelo", "lights"), 1);
        // A new connection carries messages only from a later period on: probe until one arrives.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                midi.send(std::array<unsigned char, 1>{0xF8});
                return QTest::qWaitFor([&] { return !capture.messages().empty(); }, 50);
            }, 30000));
        QTest::qWait(100);
        capture.clear();

        EngineServices services = fixture.services();
        services.players = &players;
        services.clock = &clock;
        services.midi = &midi;
        engine = std::make_unique<PlayerEngine>(services);
        const QString clip = QDir(QStringLiteral(VANTELO_CLIPS_DIR)).filePath(QStringLiteral("sd-640x480-3s.mp4"));
        auto *track = new VideoTrack(QUrl::fromLocalFile(clip), players, engine.get());
        engine->appendTrack(track);
        fixture.showOnScreen(track);
        ASSERT_TRUE(QTest::qWaitFor([&] { return track->duration() > 0; }, 30000)) << clip.toStdString();
        master = engine->master();
        ASSERT_EQ(master, track->player());
        engine->setDuration(track->duration());
    }

    std::vector<JackMidiCapture::Message> noteOns() const
    {
        std::vector<JackMidiCapture::Message> ons;
        for (const auto &message : capture.messages()) {
            if (!message.bytes.empty() && message.bytes[0] == 0x90)
                ons.push_back(message);
        }
        return ons;
    }

    // First: the engine fixture would otherwise make a plain core application.
    const bool guiApplication = (ensureGuiApplication(), true);
    JackMidiCapture capture{"cue-capture"};
    MIDIOut midi{std::vector{MidiSystem::jack}};
    EngineFixture fixture;
    GstPlayerFactory players{GstPlayer::AudioOutput::none};
    SystemClock clock;
    std::unique_ptr<PlayerEngine> engine; // last: goes before the services it uses
    MediaPlayer *master = nullptr;
};

TEST_F(LightCuesEndToEnd, ThreeCuesLeaveInOrderAtTheirMoments)
{
    const std::array<double, 3> times{0.6, 1.2, 1.8};
    engine->setCues({{QUuid::createUuid(), times[0], 1}, {QUuid::createUuid(), times[1], 2},
                     {QUuid::createUuid(), times[2], 3}});
    engine->play();

    // The master's clock and position, sampled together while it runs: a cue's moment is the
    // clock time at which the position passes the cue's time.
    std::optional<std::pair<qint64, double>> sample;
    const bool allArrived = QTest::qWaitFor(
        [&] {
            if (engine->isPlaying() && master->isPlaying()) {
                const qint64 at = master->clockNow();
                const double position = master->currentTime();
                if (position > 0.05 && position < times.back())
                    sample = {at, position};
            }
            return noteOns().size() >= times.size();
        }, 30000);
    engine->pause();

    const auto ons = noteOns();
    ASSERT_TRUE(allArrived) << "notes heard: " << ons.size();
    ASSERT_TRUE(sample.has_value());
    const std::vector<std::string> expected{"90 3C 7F", "90 3D 7F", "90 3E 7F"};
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(ons[i].hex(), expected[i]);
        const qint64 moment = sample->first + qint64((times[i] - sample->second) * 1e9);
        const qint64 late = nanoseconds(ons[i].handled) - moment;
        EXPECT_GE(late, -earlyLimitNs) << "cue " << i << " left " << -late / 1e6 << " ms early";
        EXPECT_LE(late, lateLimitNs) << "cue " << i << " left " << late / 1e6 << " ms late";
    }
}

TEST_F(LightCuesEndToEnd, ACueLeavesOnTimeWhileTheMainThreadIsBlocked)
{
    constexpr double cueTime = 1.5;
    engine->setCues({{QUuid::createUuid(), cueTime, 4}});
    engine->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->isPlaying() && master->isPlaying() && master->currentTime() > 0.1; }, 30000));
    const double position = master->currentTime();
    const qint64 sampled = master->clockNow();
    ASSERT_LT(position, cueTime - 0.3) << "the show ran too far before the main thread could block";
    const qint64 moment = sampled + qint64((cueTime - position) * 1e9);

    // The main thread stands from before the cue's moment until well after it: no event loop,
    // no timer, no queued call runs meanwhile.
    QThread::msleep(ulong((moment - master->clockNow()) / 1'000'000 + 800));
    const qint64 unblocked = master->clockNow();
    EXPECT_EQ(engine->lightNoteOn().value(63), false) << "the state changes on the main thread, afterwards";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !noteOns().empty(); }, 30000));
    const auto ons = noteOns();
    EXPECT_EQ(ons[0].hex(), "90 3F 7F");
    const qint64 heard = nanoseconds(ons[0].handled);
    EXPECT_GE(heard, moment - earlyLimitNs);
    EXPECT_LT(heard, unblocked - 400'000'000) << "heard " << (heard - moment) / 1e6 << " ms after its moment";
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->lightNoteOn().value(63) && engine->lastFired() == 4; }, 30000));
    engine->pause();
    EXPECT_EQ(ons.size(), 1u);
}

} // namespace
