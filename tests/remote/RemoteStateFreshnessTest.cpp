// The state the server answers without waiting for the main thread follows every change the
// engine makes on its own, not only those the remote commands: after each change below, made on
// the main thread between two requests, the answer is the document built from the engine at
// that moment. A change the server does not hear of would leave the earlier document served.
#include "RemoteDocuments.h"
#include "RemoteServerFixture.h"

#include <functional>

namespace {

OutputTarget monitor(int index)
{
    OutputTarget target;
    target.key = ScreenKey{quint32(10 + index), QStringLiteral("Monitor %1").arg(index), 1920, 1080, index};
    target.shortTitle = QStringLiteral("Screen %1").arg(index + 2);
    target.frame = QRect(1440 + 1920 * index, 0, 1920, 1080);
    return target;
}

struct ChangeCase {
    const char *name;
    bool playlist; // the session is a playlist of the two tracks (items), else a show (cues, lights)
    std::function<void(EngineFixture &, QList<VideoTrack *> &)> change;
};

void PrintTo(const ChangeCase &row, std::ostream *out)
{
    *out << row.name;
}

class RemoteStateFreshnessTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RemoteStateFreshnessTest, TheStateAnswerFollowsAChangeMadeBesideTheRemote)
{
    RemoteServerFixture remote;
    PlayerEngine &engine = remote.engine();
    QList<VideoTrack *> tracks{remote.fixture.addTrack(QStringLiteral("first.mp4")),
                               remote.fixture.addTrack(QStringLiteral("second.mp4"))};
    tracks[0]->setResolved(monitor(0));
    EngineFixture::fake(tracks[0])->setReady(60);
    engine.setLightButtonName(1, QStringLiteral("Strobe ON"));
    engine.setLightButtonName(2, QStringLiteral("Strobe OFF"));
    engine.setIsPlaylist(GetParam().playlist);
    processEvents();

    auto served = [&] { return RawHttp::body(remote.api("/api/state")).toStdString(); };
    const std::string before = served();
    ASSERT_EQ(before, RemoteDocuments::state(&engine).toStdString());
    // Twice: the second answer comes from what the server kept, if it kept anything.
    ASSERT_EQ(served(), before);

    GetParam().change(remote.fixture, tracks);
    const std::string expected = RemoteDocuments::state(&engine).toStdString();
    ASSERT_NE(expected, before) << "the change shows in the document";
    EXPECT_EQ(served(), expected);
    processEvents();
    EXPECT_EQ(served(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RemoteStateFreshnessTest, ::testing::Values(
    ChangeCase{"time", false, [](EngineFixture &f, auto &) { f.engine->setCurrentTime(12.5); }},
    ChangeCase{"duration", false, [](EngineFixture &f, auto &) { f.engine->setDuration(90); }},
    ChangeCase{"playing", false, [](EngineFixture &f, auto &) { f.engine->setIsPlaying(true); }},
    ChangeCase{"live", false, [](EngineFixture &f, auto &) { f.engine->setScreensLive(true); }},
    ChangeCase{"blackout", false, [](EngineFixture &f, auto &) { f.engine->setBlackout(true); }},
    ChangeCase{"message", false, [](EngineFixture &f, auto &) { f.engine->setMessage(QStringLiteral("Saved “Gig”")); }},
    ChangeCase{"sessionName", false, [](EngineFixture &f, auto &) { f.engine->setSessionName(QStringLiteral("Gig")); }},
    ChangeCase{"demo", false, [](EngineFixture &f, auto &) { f.engine->setIsDemo(true); }},
    ChangeCase{"toPlaylist", false, [](EngineFixture &f, auto &) { f.engine->setIsPlaylist(true); }},
    ChangeCase{"trackMonitor", false, [](EngineFixture &, auto &made) { made[1]->setResolved(monitor(1)); }},
    ChangeCase{"trackExtraMonitors", false, [](EngineFixture &, auto &made) { made[0]->setExtraResolved({monitor(2)}); }},
    ChangeCase{"trackLeavesItsMonitor", false, [](EngineFixture &, auto &made) { made[0]->setResolved(std::nullopt); }},
    ChangeCase{"cues", false, [](EngineFixture &f, auto &) { f.engine->setCues({LightCue{QUuid::createUuid(), 3, 7}}); }},
    ChangeCase{"lightName", false, [](EngineFixture &f, auto &) { f.engine->setLightButtonName(5, QStringLiteral("Haze")); }},
    ChangeCase{"lightNote", false, [](EngineFixture &f, auto &) { f.engine->setLightNote(2, 60); }},
    ChangeCase{"lightOn", false, [](EngineFixture &f, auto &) { f.engine->setLightNoteOn({{60, true}}); }},
    ChangeCase{"itemDuration", true, [](EngineFixture &, auto &made) {
                   EngineFixture::fake(made[1])->setReady(42); // reported through the event loop
                   processEvents();
               }},
    ChangeCase{"itemIndex", true, [](EngineFixture &f, auto &) { f.engine->setPlaylistIndex(1); }},
    ChangeCase{"itemAdded", true,
               [](EngineFixture &f, auto &) { f.addTrack(QStringLiteral("third.mp4")); }},
    ChangeCase{"itemRemoved", true, [](EngineFixture &f, auto &) { f.engine->removeTrackAt(0); }},
    ChangeCase{"itemMoved", true, [](EngineFixture &f, auto &) { f.engine->moveTrackRow(0, 1); }}),
    [](const ::testing::TestParamInfo<ChangeCase> &row) { return std::string(row.param.name); });

// The engine gone, the state is the failure body at once.
TEST(RemoteStateFreshnessTest, WithTheEngineGoneTheStateIsEmpty)
{
    RemoteServerFixture remote;
    ASSERT_NE(RawHttp::body(remote.api("/api/state")), "{}");
    remote.fixture.engine.reset();
    EXPECT_EQ(RawHttp::body(remote.api("/api/state")), "{}");
}

} // namespace
