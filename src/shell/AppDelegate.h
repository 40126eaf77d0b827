// The application's delegate: owns the one engine, runs the launch order, the keyboard map and
// the click rule, and saves the open session at quit.
#pragma once

#include "AppServices.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class InputMonitors;
class MoveToApplications;
class PlayerEngine;
class QuitGate;
class SaveOnQuit;
class QWindow;
class SettingsStore;
class TextEditing;
class UpdateChecker;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Makes the platform pieces and the engine; needs the QApplication. `arguments` are the
    // process's arguments, the program path first.
    AppDelegate(const QStringList &arguments, std::unique_ptr<SettingsStore> settings, QObject *parent = nullptr);
    ~AppDelegate() override;

    PlayerEngine &engine() const { return *m_engine; }
    TextEditing &textEditing() const { return *m_textEditing; }

    // Once, before the control window is made: the engine starts (the sessions listed, the last
    // one opened), the launch arguments apply, the delayed offers are scheduled and the keyboard
    // map and click rule begin to watch, so that the window's first frame shows the open session
    // and every key and click from then on reaches a started engine. The session's media waits
    // for openMedia().
    void applicationDidFinishLaunching();
    // Once the window is on the screen: GStreamer starts, the players open their files and the
    // output windows laid out so far are made.
    void openMedia();
    // Closing the last window does not quit by itself: the control window's closing does.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // Once, on every way of quitting: saves a named session unless the quit's own asking just
    // did, then shuts the engine down. A session that wasn't saved is told on standard error.
    void applicationWillTerminate();
    // After applicationWillTerminate(): what standard error says when tearing down takes too long.
    QString quitOverdueLine() const;
    // The operator's quit (the Quit command): a named session that can't be saved is told in an
    // alert first, which offers to stay. The control window's closing is asked about the same
    // way once it is watched.
    void requestQuit();
    void watchControlWindow(QWindow *window);

    // The focused text has typing to undo; decides where Ctrl+Z and Ctrl+Shift+Z go.
    bool isEditingText() const;

    // The automatic update check of a launch, user-initiated from the menu.
    void checkForUpdates(bool userInitiated);

    // The move offer and the update check wait for a launch without any argument.
    static bool schedulesDelayedOffers(const QStringList &arguments) { return arguments.size() == 1; }
    // More than a day since the last successful check (seconds since 1970).
    static bool updateCheckDue(double now, double lastCheck) { return now - lastCheck > 86400; }

private:
    void offerMoveToApplications();

    QStringList m_arguments;
    AppServices m_services;
    std::unique_ptr<PlayerEngine> m_engine;
    std::unique_ptr<SaveOnQuit> m_saveOnQuit;
    TextEditing *m_textEditing = nullptr;
    InputMonitors *m_inputMonitors = nullptr; // the keyboard map and the click rule
    std::unique_ptr<MoveToApplications> m_move;
    UpdateChecker *m_updates = nullptr;
    QuitGate *m_quitGate = nullptr;
    bool m_launched = false;
    bool m_mediaOpen = false;
    // The launch arguments' delayed steps, waiting for the media to open.
    std::vector<std::pair<int, std::function<void()>>> m_afterMediaOpen;
    bool m_terminated = false;
};
