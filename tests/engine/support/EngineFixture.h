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

#include <QTemporaryDir>

#include <memory>

struct EngineFixture {
    EngineFixture()
    {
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
    std::unique_ptr<PlayerEngine> engine;
};
