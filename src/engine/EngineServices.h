// The platform pieces the engine works through. The composition root (the application, or a
// test fixture) makes them and keeps them alive longer than the engine; the engine owns none.
#pragma once

#include <QString>

class BadgePresenter;
class Clock;
class CursorManager;
class Dialogs;
class Filmstrip;
class MediaPlayerFactory;
class MidiPort;
class OutputDisplayFactory;
class RemoteServerControl;
class ScreenProvider;
class ScreenSaverInhibitor;
class SettingsStore;

struct EngineServices {
    SettingsStore *settings = nullptr;
    ScreenProvider *screens = nullptr;
    MediaPlayerFactory *players = nullptr;
    OutputDisplayFactory *displays = nullptr;
    Dialogs *dialogs = nullptr;
    CursorManager *cursor = nullptr;
    RemoteServerControl *remote = nullptr;
    Clock *clock = nullptr;
    MidiPort *midi = nullptr;          // null: lights change state but send nothing
    Filmstrip *filmstrip = nullptr;    // null: no timeline thumbnails
    BadgePresenter *badges = nullptr;           // null: identifyScreens() shows no badges
    ScreenSaverInhibitor *screenSaver = nullptr; // null: the screensaver is left alone
    QString sessionsDirectory;         // empty: the session store's default folder
    QString demoDirectory;             // the folder of the demo videos
};
