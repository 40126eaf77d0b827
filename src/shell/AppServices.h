// The platform pieces of the running program, made once after the application object and kept
// until after the engine is gone.
#pragma once

#include "EngineServices.h"

#include <memory>

class DBusScreenSaverInhibitor;
class Dialogs;
class FrameGrabber;
class GstPlayerFactory;
class MIDIOut;
class QtDialogs;
class QtScreenProvider;
class WindowBadgePresenter;
class QuickOutputDisplayFactory;
class RemoteServer;
class SettingsStore;
class SystemClock;
class XFixesCursorManager;

class AppServices {
public:
    // Needs the QApplication. Takes over the settings store. The players wait with their media
    // (GStreamer's start, each file's inspection, the pipelines) and the output windows that are
    // not shown wait to be made until openMedia().
    explicit AppServices(std::unique_ptr<SettingsStore> settings);
    ~AppServices();

    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // The pieces as the engine takes them; valid while this object lives.
    EngineServices engineServices() const;
    SettingsStore &settings() const { return *m_settings; }
    Dialogs &dialogs() const;

    // The players made so far open their media and the output windows are made; later ones at once.
    void openMedia();

private:
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<QtScreenProvider> m_screens;
    std::unique_ptr<GstPlayerFactory> m_players;
    std::unique_ptr<QuickOutputDisplayFactory> m_displays;
    std::unique_ptr<QtDialogs> m_dialogs;
    std::unique_ptr<XFixesCursorManager> m_cursor;
    std::unique_ptr<RemoteServer> m_remote;
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<MIDIOut> m_midi;
    std::unique_ptr<FrameGrabber> m_frames;
    std::unique_ptr<Filmstrip> m_filmstrip;
    std::unique_ptr<WindowBadgePresenter> m_badges;
    std::unique_ptr<DBusScreenSaverInhibitor> m_screenSaver;
    QString m_demoDirectory;
};
