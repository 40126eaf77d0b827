// An engine on fakes of every platform piece, with a folder of its own for sessions.
#pragma once

#include "EngineServices.h"
#include "FakeClock.h"
#include "FakeCursor.h"
#include "FakeMediaPlayer.h"
#include "FakeMidiPort.h"
#include "FakeOutputDisplay.h"
#include "FakeRemoteServer.h"
#include "FakeScreenProvider.h"
#include "MemorySettingsStore.h"
#include "PlayerEngine.h"
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Queued reports (player status, delayed work) need an application and its event loop.
inline QCoreApplication &testApplication()
{
    if (QCoreApplication *existing = QCoreApplication::instance())
        return *existing;
    static int argc = 1;
    static char name[] = "engine-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Lets queued reports arrive.
inline void processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct EngineFixture {
    EngineFixture()
    {
        testApplication();
        screens.setScreens({FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900)});
    }

    EngineServices services()
    {
        EngineServices s;
        s.settings = &settings;
        s.screens = &screens;
        s.players = &players;
        s.displays = &displays;
        s.dialogs = &dialogs;
        s.cursor = &cursor;
        s.remote = &remote;
        s.clock = &clock;
        s.midi = &midi;
        s.sessionsDirectory = sessionsFolder.path() + QStringLiteral("/Sessions");
        s.demoDirectory = demoFolder.path();
        return s;
    }

    PlayerEngine &make()
    {
        engine = std::make_unique<PlayerEngine>(services());
        return *engine;
    }

    MemorySettingsStore settings;
    FakeScreenProvider screens;
    FakeMediaPlayerFactory players;
    FakeOutputDisplayFactory displays;
    ScriptedDialogs dialogs;
    FakeCursor cursor;
    FakeRemoteServer remote;
    FakeClock clock;
    FakeMidiPort midi;
    QTemporaryDir sessionsFolder;
    QTemporaryDir demoFolder;
    // A file that exists, so that a track for it gets a player.
    QUrl videoFile(const QString &name)
    {
        const QString path = demoFolder.path() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(path);
    }

    // A track on an existing file, owned by the engine and listed last.
    VideoTrack *addTrack(const QString &name)
    {
        auto *track = new VideoTrack(videoFile(name), players, engine.get());
        engine->appendTrack(track);
        return track;
    }

    static FakeMediaPlayer *fake(VideoTrack *track) { return static_cast<FakeMediaPlayer *>(track->player()); }
    static FakeOutputDisplay *fake(OutputDisplay *display) { return static_cast<FakeOutputDisplay *>(display); }

    // Gives the track a primary window, as a layout would.
    FakeOutputDisplay *showOnScreen(VideoTrack *track, const QRect &frame = QRect(1440, 0, 1920, 1080))
    {
        auto window = displays.makeScreenWindow(frame);
        auto *raw = fake(window.get());
        track->setDisplay(std::move(window));
        return raw;
    }

    std::unique_ptr<PlayerEngine> engine;
};
