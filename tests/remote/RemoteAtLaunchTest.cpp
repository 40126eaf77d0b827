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
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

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
// A free port of 127.0.0.1 for the server to listen on later.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The state as a phone asks for it: again and again while the connection is refused (no one
// listens yet), then once; a reset reply when no one listens within the limit.
RawHttp::Reply askUntilListening(quint16 port, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int fd = RawHttp::connectLoopback(port);
        if (fd >= 0)
            return RawHttp::exchangeOn(fd, stateRequest);
        if (std::chrono::steady_clock::now() > giveUpAt)
            return RawHttp::Reply{{}, true, false};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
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
    // A port known before the server listens, as the phone knows the real one.
    const quint16 port = freeLoopbackPort();
    RemoteServer server(QHostAddress::LocalHost, port);
    EngineServices services = fixture.services();
    services.settings = &settings;
    services.remote = &server;
    PlayerEngine engine(services);

    // A phone asks in the middle of the start. Where the server listens by then, it must answer
    // from its own thread while the start is held here; where it does not, the phone asks again
    // until it does, and the answer comes once the start lets it listen.
    bool looked = false;
    std::vector<RawHttp::Reply> answeredDuringStart;
    std::future<RawHttp::Reply> askedDuringStart;
    settings.watchedKey = EngineSettings::lastSession;
    settings.onRead = [&] {
        looked = true;
        if (server.listeningPort() != 0)
            answeredDuringStart.push_back(RawHttp::exchange(port, stateRequest));
        else
            askedDuringStart = std::async(std::launch::async, [port] { return askUntilListening(port); });
    };
    engine.start();
    ASSERT_TRUE(looked) << "the start looks up the session to reopen";
    ASSERT_EQ(engine.sessionName(), QStringLiteral("Gig"));
    ASSERT_EQ(server.listeningPort(), port) << "the remote listens once the engine has started";

    if (askedDuringStart.valid())
        answeredDuringStart.push_back(RawHttp::whileServing([&] { return askedDuringStart.get(); }));
    ASSERT_EQ(answeredDuringStart.size(), 1u) << "one state asked during the start";
    const RawHttp::Reply &duringStart = answeredDuringStart.front();
    ASSERT_FALSE(duringStart.reset || duringStart.timedOut) << "asked during the start: " << duringStart.bytes.toStdString();
    EXPECT_EQ(state(duringStart).value(QStringLiteral("session")).toString().toStdString(), "Gig")
        << "asked during the start: " << duringStart.bytes.toStdString();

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
