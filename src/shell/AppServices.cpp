/*
 * Builds each platform piece once, with the player and display factories held so that no media
 * opens and no output window is made until openMedia(), and hands the engine borrowed pointers to
 * them. The film strip is given the grabber when made, so the destructor takes the strip down
 * before the grabber whatever the declaration order.
 */
#include "AppServices.h"

#include "DBusScreenSaverInhibitor.h"
#include "DemoFolder.h"
#include "Filmstrip.h"
#include "FrameGrabber.h"
#include "GstPlayerFactory.h"
#include "MIDIOut.h"
#include "QtDialogs.h"
#include "QtScreenProvider.h"
#include "QuickOutputDisplayFactory.h"
#include "RemoteServer.h"
#include "SettingsStore.h"
#include "SystemClock.h"
#include "WindowBadgePresenter.h"
#include "XFixesCursorManager.h"

// The initializers run in declaration order, which puts m_frames before m_filmstrip, so the strip
// receives a grabber already made.
AppServices::AppServices(std::unique_ptr<SettingsStore> settings)
    : m_settings(std::move(settings)),
      m_screens(std::make_unique<QtScreenProvider>()),
      m_players(std::make_unique<GstPlayerFactory>(GstPlayerFactory::Start::held)),
      m_displays(std::make_unique<QuickOutputDisplayFactory>(QuickOutputDisplayFactory::Start::held)),
      m_dialogs(std::make_unique<QtDialogs>()),
      m_cursor(std::make_unique<XFixesCursorManager>()),
      m_remote(std::make_unique<RemoteServer>()),
      m_clock(std::make_unique<SystemClock>()),
      m_midi(std::make_unique<MIDIOut>()),
      m_frames(std::make_unique<FrameGrabber>()),
      m_filmstrip(std::make_unique<Filmstrip>(m_frames.get())),
      m_badges(std::make_unique<WindowBadgePresenter>()),
      m_screenSaver(std::make_unique<DBusScreenSaverInhibitor>()),
      m_demoDirectory(DemoFolder::locate())
{
}

// The strip stops its requests before the grabber that serves them goes.
AppServices::~AppServices()
{
    m_filmstrip.reset();
    m_frames.reset();
}

Dialogs &AppServices::dialogs() const
{
    return *m_dialogs;
}

void AppServices::openMedia()
{
    m_players->openHeld();
    m_displays->makeHeldWindows();
}

EngineServices AppServices::engineServices() const
{
    // Each field gets a borrowed pointer; AppDelegate declares its services before its engine, so
    // the engine is destroyed before these pieces.
    EngineServices services;
    services.settings = m_settings.get();
    services.screens = m_screens.get();
    services.players = m_players.get();
    services.displays = m_displays.get();
    services.dialogs = m_dialogs.get();
    services.cursor = m_cursor.get();
    services.remote = m_remote.get();
    services.clock = m_clock.get();
    services.midi = m_midi.get();
    services.filmstrip = m_filmstrip.get();
    services.badges = m_badges.get();
    services.screenSaver = m_screenSaver.get();
    services.demoDirectory = m_demoDirectory;
    return services;
}
