// The phone remote during the engine's start: the real server on 127.0.0.1 and an engine on
// fakes that reopens a saved show. A phone that asks while the start is still under way (here:
// at the moment the start looks up the session to reopen) must not be told of an empty
// "Untitled" show; once the start is over, the state names the show with its monitor.
#include "EngineFixture.h"
#include "RawHttp.h"
#include "RemoteServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

const QString code = QStringLiteral("1234");
const QByteArray stateRequest = "GET /api/state?code=1234 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Settings that run a piece of work the first time a key is read.
class WatchedSettings : public MemorySettingsStore {
public:
    using MemorySettingsStore::MemorySettingsStore;

    QVariant value(const QString &key) const override
    {
        if (key == watchedKey && onRead)
            std::exchange(onRead, {})();
        return MemorySettingsStore::value(key);
    }

    QString watchedKey;
    mutable std::function<void()> onRead;
};

QJsonObject state(const RawHttp::Reply &reply)
{
    return QJsonDocument::fromJson(RawHttp::body(reply.bytes)).object();
}

TEST(RemoteAtLaunch, AStateAskedDuringTheStartNamesTheReopenedShowWithItsMonitor)
{
    EngineFixture fixture;
    fixture.screens.setScreens({FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900),
                                FakeScreenProvider::screen(2, QStringLiteral("Stage"), 1440, 1920, 1080)});
    // The show of the last run: one video on the monitor, saved as "Gig".
    {
        PlayerEngine &before = fixture.make();
        before.start();
        before.newSession();
        before.addVideos({fixture.videoFile(QStringLiteral("opening.mp4"))});
        before.saveSession(QStringLiteral("Gig"));
        ASSERT_EQ(before.sessionName(), QStringLiteral("Gig"));
        fixture.engine.reset();
    }

    WatchedSettings settings(fixture.settings.values());
    settings.setValue(EngineSettings::remoteEnabled, true);
    settings.setValue(EngineSettings::remoteCode, code);
    RemoteServer server(QHostAddress::LocalHost, 0);
    EngineServices services = fixture.services();
    services.settings = &settings;
    services.remote = &server;
    PlayerEngine engine(services);

    // A phone's request in the middle of the start, answered or not while the start goes on.
    QList<RawHttp::Reply> duringStart;
    bool looked = false;
    settings.watchedKey = EngineSettings::lastSession;
    settings.onRead = [&] {
        looked = true;
        if (const quint16 port = server.listeningPort())
            duringStart.append(RawHttp::exchange(port, stateRequest));
    };
    engine.start();
    ASSERT_TRUE(looked) << "the start looks up the session to reopen";
    ASSERT_EQ(engine.sessionName(), QStringLiteral("Gig"));
    ASSERT_NE(server.listeningPort(), 0) << "the remote listens once the engine has started";

    for (const RawHttp::Reply &reply : duringStart) {
        EXPECT_EQ(state(reply).value(QStringLiteral("session")).toString().toStdString(), "Gig")
            << "answered during the start: " << reply.bytes.toStdString();
    }

    const RawHttp::Reply first = RawHttp::whileServing([port = server.listeningPort()] {
        return RawHttp::exchange(port, stateRequest);
    });
    const QJsonObject document = state(first);
    EXPECT_EQ(document.value(QStringLiteral("session")).toString().toStdString(), "Gig") << first.bytes.toStdString();
    const QJsonArray screens = document.value(QStringLiteral("screens")).toArray();
    ASSERT_EQ(screens.size(), 1) << first.bytes.toStdString();
    EXPECT_EQ(screens.at(0).toObject().value(QStringLiteral("detail")).toString().toStdString(), "Stage");
}

} // namespace
