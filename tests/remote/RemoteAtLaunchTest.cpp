// The phone remote during the engine's start: the real server on 127.0.0.1 and an engine on
// fakes that reopens a saved show. A phone that asks while the start is still under way (here:
// at the moment the start looks up the session to reopen) must not be told of an empty
// "Untitled" show; once the start is over, the state names the show with its monitor.
#include "EngineFixture.h"
#include "FakeOutputDisplay.h"
#include "LaunchOptions.h"
#include "RawHttp.h"
#include "RemoteServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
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

// Output windows that run a piece of work when the first preview window is asked for.
class WatchedDisplays : public FakeOutputDisplayFactory {
public:
    std::unique_ptr<OutputDisplay> makePreviewWindow(const QString &title, const QRect &frame) override
    {
        if (onPreviewWindow)
            std::exchange(onPreviewWindow, {})();
        return FakeOutputDisplayFactory::makePreviewWindow(title, frame);
    }

    std::function<void()> onPreviewWindow;
};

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

// An automated run asks for preview windows and reopens a show made on four monitors that this
// computer lacks. A phone asking at any moment of the launch (here: while the preview windows are
// being made) is told where the videos stand: on the preview windows, not "waiting for a monitor".
TEST(RemoteAtLaunch, WithPreviewWindowsTheFirstStateOfTheShowListsItsWindows)
{
    EngineFixture fixture;
    QList<ScreenInfo> screens{FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900)};
    for (int i = 0; i < 4; ++i)
        screens.append(FakeScreenProvider::screen(10 + i, QStringLiteral("Stage %1").arg(i), 1440 + 1920 * i, 1920, 1080));
    fixture.screens.setScreens(screens);
    {
        PlayerEngine &before = fixture.make();
        before.start();
        before.newSession();
        QList<QUrl> videos;
        for (int i = 0; i < 4; ++i)
            videos.append(fixture.videoFile(QStringLiteral("part%1.mp4").arg(i)));
        before.addVideos(videos);
        before.saveSession(QStringLiteral("Four"));
        ASSERT_EQ(before.sessionName(), QStringLiteral("Four"));
        fixture.engine.reset();
    }
    fixture.screens.setScreens({screens.first()});

    MemorySettingsStore settings(fixture.settings.values());
    settings.setValue(EngineSettings::remoteEnabled, true);
    settings.setValue(EngineSettings::remoteCode, code);
    RemoteServer server(QHostAddress::LocalHost, 0);
    WatchedDisplays displays;
    EngineServices services = fixture.services();
    services.settings = &settings;
    services.remote = &server;
    services.displays = &displays;
    PlayerEngine engine(services);

    QList<RawHttp::Reply> answers;
    displays.onPreviewWindow = [&] {
        if (const quint16 port = server.listeningPort())
            answers.append(RawHttp::exchange(port, stateRequest));
    };
    LaunchOptions::startWith({QStringLiteral("vantelo"), QStringLiteral("--preview"), QStringLiteral("4")}, engine,
                             [] {}, [](int, std::function<void()>) {});
    ASSERT_NE(server.listeningPort(), 0);
    answers.append(RawHttp::whileServing([port = server.listeningPort()] { return RawHttp::exchange(port, stateRequest); }));

    const auto first = std::find_if(answers.begin(), answers.end(), [](const RawHttp::Reply &reply) {
        return state(reply).value(QStringLiteral("session")).toString() == QStringLiteral("Four");
    });
    ASSERT_NE(first, answers.end()) << "no answer names the show";
    const QJsonObject document = state(*first);
    EXPECT_EQ(document.value(QStringLiteral("message")).toString().toStdString(), "Opened “Four”")
        << first->bytes.toStdString();
    QStringList windows;
    for (const QJsonValue &screen : document.value(QStringLiteral("screens")).toArray())
        windows.append(screen.toObject().value(QStringLiteral("name")).toString());
    EXPECT_EQ(windows.join(QStringLiteral(", ")).toStdString(), "Window 1, Window 2, Window 3, Window 4")
        << first->bytes.toStdString();
}

} // namespace
