// The one engine of the process: the open session and everything that plays it. The control
// window, the menus, the keyboard map, the launch arguments and the phone remote read its
// properties and call its operations, all on the main thread.
//
// The members are implemented by area:
//   PlayerEngine.cpp          state, settings, start-up, the tick, shutdown, the remote switch
//   PlayerEngineOutputs.cpp   targets, window layout, going live, screen changes, badges
//   PlayerEngineTransport.cpp play, pause, seek, synchronised start, playlist takes
//   PlayerEngineSessions.cpp  saving, opening, deleting, import, export, the demos
//   PlayerEngineCues.cpp      light cues, firing, undo, presets
//   PlayerEngineVideos.cpp    adding, removing, ordering and assigning videos
#pragma once

#include "CuePlan.h"
#include "EngineServices.h"
#include "LightCue.h"
#include "OutputTarget.h"
#include "ScreenKey.h"
#include "ScreenProvider.h"
#include "SessionStore.h"
#include "TrackListModel.h"
#include "VideoTrack.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MediaPlayer;
class SyncStart;

// The settings keys of the engine, in the store the engine was given.
namespace EngineSettings {
inline const QString fadeSeconds = QStringLiteral("fadeSeconds");
inline const QString playlistAsList = QStringLiteral("playlistAsList");
inline const QString simpleMode = QStringLiteral("simpleMode");
inline const QString remoteEnabled = QStringLiteral("remoteEnabled");
inline const QString remoteCode = QStringLiteral("remoteCode");
inline const QString midiDestination = QStringLiteral("midiDestination");
inline const QString lightOffsetMs = QStringLiteral("lightOffsetMs");
inline const QString midiSendNoteOff = QStringLiteral("midiSendNoteOff");
inline const QString lastSession = QStringLiteral("lastSession");
inline const QString lastShowSession = QStringLiteral("lastShowSession");
inline const QString lastPlaylistSession = QStringLiteral("lastPlaylistSession");
// Values of the last-session keys that name the built-in demos.
inline const QString demoShowMarker = QStringLiteral("__demo_show__");
inline const QString demoPlaylistMarker = QStringLiteral("__demo_playlist__");
} // namespace EngineSettings

class PlayerEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one engine")

    // Outputs and transport
    Q_PROPERTY(TrackListModel *tracks READ trackModel CONSTANT)
    Q_PROPERTY(QVariantList targets READ targetList NOTIFY targetsChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool loop READ loop WRITE setLoop NOTIFY loopChanged)
    Q_PROPERTY(bool blackout READ blackout WRITE setBlackout NOTIFY blackoutChanged)
    Q_PROPERTY(double fadeSeconds READ fadeSeconds WRITE setFadeSeconds NOTIFY fadeSecondsChanged)
    Q_PROPERTY(bool previewMode READ previewMode WRITE setPreviewMode NOTIFY previewModeChanged)
    Q_PROPERTY(int previewCount READ previewCount WRITE setPreviewCount NOTIFY previewCountChanged)
    Q_PROPERTY(bool screensLive READ screensLive WRITE setScreensLive NOTIFY screensLiveChanged)
    Q_PROPERTY(bool usesMainScreen READ usesMainScreen NOTIFY outputsChanged)
    Q_PROPERTY(QString screenSummary READ screenSummary NOTIFY screenSummaryChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

    // Sessions and modes
    Q_PROPERTY(QString sessionName READ sessionName NOTIFY sessionNameChanged)
    Q_PROPERTY(QStringList sessionNames READ sessionNames NOTIFY sessionNamesChanged)
    Q_PROPERTY(QVariantMap sessionKinds READ sessionKindsMap NOTIFY sessionKindsChanged)
    Q_PROPERTY(QStringList visibleSessionNames READ visibleSessionNames NOTIFY visibleSessionNamesChanged)
    Q_PROPERTY(bool isPlaylist READ isPlaylist NOTIFY isPlaylistChanged)
    Q_PROPERTY(bool isDemo READ isDemo NOTIFY isDemoChanged)
    Q_PROPERTY(bool simpleMode READ simpleMode WRITE setSimpleMode NOTIFY simpleModeChanged)
    Q_PROPERTY(bool showSaveAsSheet READ showSaveAsSheet WRITE setShowSaveAsSheet NOTIFY showSaveAsSheetChanged)
    Q_PROPERTY(bool showRemoteSheet READ showRemoteSheet WRITE setShowRemoteSheet NOTIFY showRemoteSheetChanged)

    // Playlist
    Q_PROPERTY(int playlistIndex READ playlistIndex NOTIFY playlistIndexChanged)
    Q_PROPERTY(VideoTrack *currentPlaylistTrack READ currentPlaylistTrack NOTIFY currentPlaylistTrackChanged)
    Q_PROPERTY(QVariantList playlistScreens READ playlistScreenList NOTIFY playlistScreensChanged)
    Q_PROPERTY(bool autoAdvance READ autoAdvance WRITE setAutoAdvance NOTIFY autoAdvanceChanged)
    Q_PROPERTY(bool playlistAsList READ playlistAsList WRITE setPlaylistAsList NOTIFY playlistAsListChanged)

    // Light buttons, cues and MIDI
    Q_PROPERTY(QVariantList cues READ cueList NOTIFY cuesChanged)
    Q_PROPERTY(QStringList lightButtons READ lightButtons WRITE setLightButtons NOTIFY lightButtonsChanged)
    Q_PROPERTY(QVariantList lightNotes READ lightNoteList NOTIFY lightNotesChanged)
    Q_PROPERTY(QVariantMap lightNoteOn READ lightNoteOnMap NOTIFY lightNoteOnChanged)
    Q_PROPERTY(QVariant lastFired READ lastFiredVariant NOTIFY lastFiredChanged)
    Q_PROPERTY(bool recordCues READ recordCues WRITE setRecordCues NOTIFY recordCuesChanged)
    Q_PROPERTY(QStringList midiDestinations READ midiDestinations WRITE setMidiDestinations NOTIFY midiDestinationsChanged)
    Q_PROPERTY(QString midiDestination READ midiDestination WRITE setMidiDestination NOTIFY midiDestinationChanged)
    Q_PROPERTY(bool midiSendNoteOff READ midiSendNoteOff WRITE setMidiSendNoteOff NOTIFY midiSendNoteOffChanged)
    // Whether notes can leave at all: false when the MIDI system refused the output, for the
    // engine's whole life.
    Q_PROPERTY(bool midiReady READ midiReady CONSTANT)
    Q_PROPERTY(double lightOffsetMs READ lightOffsetMs WRITE setLightOffsetMs NOTIFY lightOffsetMsChanged)
    Q_PROPERTY(bool canUndoCues READ canUndoCues NOTIFY canUndoCuesChanged)
    Q_PROPERTY(bool canRedoCues READ canRedoCues NOTIFY canRedoCuesChanged)

    // Timeline
    Q_PROPERTY(double timelineZoom READ timelineZoom WRITE setTimelineZoom NOTIFY timelineZoomChanged)
    Q_PROPERTY(QObject *filmstrip READ filmstripObject CONSTANT)
    Q_PROPERTY(QString filmstripTrackID READ filmstripTrackIDText WRITE setFilmstripTrackIDText NOTIFY filmstripTrackIDChanged)
    Q_PROPERTY(VideoTrack *filmstripTrack READ filmstripTrack NOTIFY filmstripTrackChanged)

    // Phone remote
    Q_PROPERTY(bool remoteEnabled READ remoteEnabled WRITE setRemoteEnabled NOTIFY remoteEnabledChanged)
    Q_PROPERTY(QString remoteCode READ remoteCode NOTIFY remoteCodeChanged)
    Q_PROPERTY(QString remoteURL READ remoteURL NOTIFY remoteCodeChanged)
    // Why the remote is on but phones cannot connect; empty while it listens or is off.
    Q_PROPERTY(QString remoteFailure READ remoteFailure NOTIFY remoteFailureChanged)

public:
    enum class LightPreset { onOffPairs, toggles, triggers };
    Q_ENUM(LightPreset)

    // Reads the settings of creation; starts no timer, server, observer or window and runs no
    // assignment effect. The services must outlive the engine.
    explicit PlayerEngine(const EngineServices &services, QObject *parent = nullptr);
    ~PlayerEngine() override;

    // ---- Life --------------------------------------------------------------------------
    // Once, after launching: MIDI settings, targets and windows, names, remote, tick, reopen.
    Q_INVOKABLE void start();
    // Once, at quit, after the open session was saved: pauses, tears every track down, shows
    // the cursor again. Timers and the server are left to end with the process.
    Q_INVOKABLE void shutdown();
    // The 0.1 s tick; run by the tick timer, public so that tests can step it.
    void tick();

    // ---- Published state: reading --------------------------------------------------------
    TrackListModel *trackModel() const { return m_trackModel; }
    const QList<VideoTrack *> &tracks() const { return m_trackModel->tracks(); }
    const QList<OutputTarget> &targets() const { return m_targets; }
    QVariantList targetList() const;
    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool loop() const { return m_loop; }
    bool blackout() const { return m_blackout; }
    double fadeSeconds() const { return m_fadeSeconds; }
    bool previewMode() const { return m_previewMode; }
    int previewCount() const { return m_previewCount; }
    bool screensLive() const { return m_screensLive; }
    QString sessionName() const { return m_sessionName; }
    const QMap<qint64, bool> &lightNoteOn() const { return m_lightNoteOn; }
    QVariantMap lightNoteOnMap() const;
    bool showRemoteSheet() const { return m_showRemoteSheet; }
    bool remoteEnabled() const { return m_remoteEnabled; }
    QString remoteCode() const { return m_remoteCode; }
    QString remoteFailure() const { return m_remoteFailure; }
    bool isPlaylist() const { return m_isPlaylist; }
    const QList<ScreenKey> &playlistScreens() const { return m_playlistScreens; }
    QVariantList playlistScreenList() const;
    int playlistIndex() const { return m_playlistIndex; }
    bool autoAdvance() const { return m_autoAdvance; }
    bool playlistAsList() const { return m_playlistAsList; }
    bool simpleMode() const { return m_simpleMode; }
    QStringList sessionNames() const { return m_sessionNames; }
    QString message() const { return m_message; }
    bool showSaveAsSheet() const { return m_showSaveAsSheet; }
    MidiPort *midi() const { return m_services.midi; }
    Filmstrip *filmstrip() const { return m_services.filmstrip; }
    QObject *filmstripObject() const;
    const QList<LightCue> &cues() const { return m_cues; }
    QVariantList cueList() const;
    QStringList lightButtons() const { return m_lightButtons; }
    const QList<qint64> &lightNotes() const { return m_lightNotes; }
    QVariantList lightNoteList() const;
    double timelineZoom() const { return m_timelineZoom; }
    std::optional<QUuid> filmstripTrackID() const { return m_filmstripTrackID; }
    QString filmstripTrackIDText() const;
    bool recordCues() const { return m_recordCues; }
    std::optional<qint64> lastFired() const { return m_lastFired; }
    QVariant lastFiredVariant() const;
    QStringList midiDestinations() const { return m_midiDestinations; }
    QString midiDestination() const { return m_midiDestination; }
    bool midiSendNoteOff() const { return m_midiSendNoteOff; }
    bool midiReady() const;
    double lightOffsetMs() const { return m_lightOffsetMs; }
    bool canUndoCues() const { return m_canUndoCues; }
    bool canRedoCues() const { return m_canRedoCues; }
    const QMap<QString, bool> &sessionKinds() const { return m_sessionKinds; }
    QVariantMap sessionKindsMap() const;
    bool isDemo() const { return m_isDemo; }
    SessionStore &store() const { return *m_store; }
    static QString lastSessionKey() { return EngineSettings::lastSession; }

    // ---- Published state: assigning ------------------------------------------------------
    // Setters run the assignment effects at once, for the engine's own code and for the views
    // alike. Settings mirrors write their setting on every assignment; blackout, screensLive and
    // previewMode act only on a change; previewCount only on a change while in preview mode;
    // cues, lightOffsetMs, filmstripTrackID, midiDestination and remoteEnabled act every time.
    void setTracks(const QList<VideoTrack *> &tracks); // tracks no longer listed are deleted
    void appendTrack(VideoTrack *track);
    void removeTrackAt(int index); // the track is deleted; tear it down first
    void moveTrackRow(int from, int to);
    void setTargets(const QList<OutputTarget> &targets);
    void setIsPlaying(bool playing);
    void setCurrentTime(double seconds);
    // Also takes the playhead back to a length that shrank under it.
    void setDuration(double seconds);
    void setLoop(bool loop);
    void setBlackout(bool black);
    void setFadeSeconds(double seconds);
    void setPreviewMode(bool on);
    void setPreviewCount(int count); // kept within 1 to 6
    void setScreensLive(bool live);
    void setSessionName(const QString &name);
    void setLightNoteOn(const QMap<qint64, bool> &states);
    void setShowRemoteSheet(bool show);
    void setRemoteEnabled(bool enabled);
    void setIsPlaylist(bool playlist);
    void setPlaylistScreens(const QList<ScreenKey> &keys);
    void setPlaylistIndex(int index);
    void setAutoAdvance(bool on);
    void setPlaylistAsList(bool on);
    void setSimpleMode(bool on);
    void setSessionNames(const QStringList &names);
    // The status line; the remote server writes its failures here too.
    void setMessage(const QString &text);
    void setShowSaveAsSheet(bool show);
    void setCues(const QList<LightCue> &cues);
    void setLightButtons(const QStringList &names);
    void setLightNotes(const QList<qint64> &notes);
    // One button's name or note (button from 1), as the Lights panel edits them.
    Q_INVOKABLE void setLightButtonName(int button, const QString &name);
    Q_INVOKABLE void setLightNote(int button, int note); // note kept within 0 to 127
    void setTimelineZoom(double zoom);                    // kept within 1 to 30
    void setFilmstripTrackID(const std::optional<QUuid> &id);
    void setFilmstripTrackIDText(const QString &id);      // empty or not a UUID: none
    void setRecordCues(bool on);
    void setLastFired(const std::optional<qint64> &button);
    void setMidiDestinations(const QStringList &names);
    void setMidiDestination(const QString &name);
    void setMidiSendNoteOff(bool on);
    void setLightOffsetMs(double milliseconds); // a non-finite value counts as 0
    void setSessionKinds(const QMap<QString, bool> &kinds);
    void setIsDemo(bool demo);

    // ---- Phone remote --------------------------------------------------------------------
    // Draws a new code, stores it and hands it to the server, whether the remote is on or not.
    Q_INVOKABLE void newRemoteCode();
    QString remoteURL() const;

    // ---- MIDI ----------------------------------------------------------------------------
    // Lists the MIDI destinations again into midiDestinations.
    Q_INVOKABLE void rescanMidiDestinations();

    // ---- Outputs (PlayerEngineOutputs.cpp) -----------------------------------------------
    // The external screens (every screen after the first) with their keys.
    QList<std::pair<ScreenInfo, ScreenKey>> outputScreens() const;
    Q_INVOKABLE void refreshTargets();
    Q_INVOKABLE void layoutOutputs();
    // Debounced by 0.7 s: rebuilds targets and windows and resumes playback when it ran.
    Q_INVOKABLE void screensChanged();
    bool usesMainScreen() const;
    QString screenSummary() const;
    // A badge with each target's title on its place for 3 s.
    Q_INVOKABLE void identifyScreens();

    // ---- Transport (PlayerEngineTransport.cpp) -------------------------------------------
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void nextItem();
    Q_INVOKABLE void previousItem();
    Q_INVOKABLE void playItem(int index, bool autoplay);
    VideoTrack *currentPlaylistTrack() const;
    VideoTrack *filmstripTrack() const;
    Q_INVOKABLE void updateFilmstrip();
    QString syncReport() const;
    // The master: the shown track (a window and a player that has not failed) with the longest
    // duration, the first of equals; its player is the clock of the playhead, the cues and the
    // show's end.
    VideoTrack *masterTrack() const;
    MediaPlayer *master() const;
    bool busy() const { return m_busy; }

    // ---- Sessions, import, export and demos (PlayerEngineSessions.cpp) ------------------
    Q_INVOKABLE void saveSession(const QString &name);
    Q_INVOKABLE void saveCurrentOrAsk();
    // At quit: the open session stored under its name, as saveSession() stores it. Empty when it
    // was stored or there is nothing to store (no name, an open demo); otherwise why not, as a
    // clause ("the session’s file would be larger than 64 MB"), which the status line tells too.
    QString saveBeforeQuit();
    Q_INVOKABLE void loadSession(const QString &name);
    Q_INVOKABLE void deleteSession(const QString &name);
    Q_INVOKABLE void newSession();
    Q_INVOKABLE void switchTab(bool toPlaylist);
    Q_INVOKABLE void clearForTest();
    // When the status line still says how the open session opened, says it again for where its
    // videos are now: the outputs may have changed under it since (the launch's preview windows).
    void retellOpened();
    Q_INVOKABLE void reloadNames();
    static QString cleanSessionName(const QString &name);
    // A cleaned name that only the built-in demos may carry (either demo's, in any letter case).
    static bool isReservedSessionName(const QString &cleanedName);
    QStringList visibleSessionNames() const;
    Q_INVOKABLE void importSession();
    Q_INVOKABLE void exportSession();
    Q_INVOKABLE void loadDemo(bool playlist);
    Q_INVOKABLE void addDemoScreen();

    // ---- Light cues (PlayerEngineCues.cpp) -----------------------------------------------
    Q_INVOKABLE void lightKey(int button);
    Q_INVOKABLE void addCueAtPlayhead(int button);
    Q_INVOKABLE void fireLight(int button);
    Q_INVOKABLE void nudgeCue(const QUuid &id, double delta);
    Q_INVOKABLE void moveCue(const QUuid &id, double time);
    Q_INVOKABLE void setCueButton(const QUuid &id, int button);
    Q_INVOKABLE void deleteCue(const QUuid &id);
    Q_INVOKABLE void clearCues();
    Q_INVOKABLE void undoCues();
    Q_INVOKABLE void redoCues();
    Q_INVOKABLE void applyLightPreset(PlayerEngine::LightPreset preset);
    // Asks through the alert service first; only "Apply Preset" applies it.
    Q_INVOKABLE void confirmLightPreset(PlayerEngine::LightPreset preset);
    // The presets menu's titles.
    static QString lightPresetTitle(LightPreset preset);
    Q_INVOKABLE QString presetTitle(PlayerEngine::LightPreset preset) const { return lightPresetTitle(preset); }
    void recordUndo();
    void resetUndo();
    // Hands the MIDI output the cues still to come in this pass, each group at its moment of
    // the players' clock; takes back what it had not sent. Run by every change that moves those
    // moments or their notes (start, pause, seek, edits, offset, notes, master); while paused,
    // starting or in a playlist, nothing is scheduled.
    void scheduleCues();

    // ---- Videos (PlayerEngineVideos.cpp) -------------------------------------------------
    Q_INVOKABLE void chooseVideos();
    void addVideos(const QList<QUrl> &urls);
    Q_INVOKABLE void addVideoUrls(const QList<QUrl> &urls) { addVideos(urls); }
    // The video shown on the output: its main output first, else an extra one; none when unused.
    Q_INVOKABLE VideoTrack *track(const OutputTarget &on) const;
    void assign(VideoTrack *track, const std::optional<OutputTarget> &target);
    Q_INVOKABLE void assignTo(VideoTrack *track, const OutputTarget &target) { assign(track, target); }
    Q_INVOKABLE void unassign(VideoTrack *track) { assign(track, std::nullopt); }
    Q_INVOKABLE void showOnAllScreens(VideoTrack *track);
    Q_INVOKABLE void toggleExtraScreen(VideoTrack *track, const OutputTarget &target);
    Q_INVOKABLE void confirmRemove(VideoTrack *track);
    Q_INVOKABLE void removeTrack(VideoTrack *track);
    Q_INVOKABLE void moveTrack(const QString &id, VideoTrack *onto);
    Q_INVOKABLE void moveTrack(VideoTrack *track, int by);
    Q_INVOKABLE void togglePlaylistScreen(const OutputTarget &target);
    Q_INVOKABLE void setAllPlaylistScreens();
    // By the lower-cased extension: movie, video or audiovisual content.
    static bool isVideoFile(const QUrl &url);

signals:
    void targetsChanged();
    void isPlayingChanged();
    void currentTimeChanged();
    void durationChanged();
    void loopChanged();
    void blackoutChanged();
    void fadeSecondsChanged();
    void previewModeChanged();
    void previewCountChanged();
    void screensLiveChanged();
    void screenSummaryChanged();
    // The output windows or the tracks' resolved outputs changed (layout, take, removal).
    void outputsChanged();
    void messageChanged();
    void sessionNameChanged();
    void sessionNamesChanged();
    void sessionKindsChanged();
    void visibleSessionNamesChanged();
    void isPlaylistChanged();
    void isDemoChanged();
    void simpleModeChanged();
    void showSaveAsSheetChanged();
    void showRemoteSheetChanged();
    void tracksChanged();
    void playlistIndexChanged();
    void currentPlaylistTrackChanged();
    void playlistScreensChanged();
    void autoAdvanceChanged();
    void playlistAsListChanged();
    void cuesChanged();
    void lightButtonsChanged();
    void lightNotesChanged();
    void lightNoteOnChanged();
    void lastFiredChanged();
    void recordCuesChanged();
    void midiDestinationsChanged();
    void midiDestinationChanged();
    void midiSendNoteOffChanged();
    void lightOffsetMsChanged();
    void canUndoCuesChanged();
    void canRedoCuesChanged();
    void timelineZoomChanged();
    void filmstripTrackIDChanged();
    void filmstripTrackChanged();
    void remoteEnabledChanged();
    void remoteCodeChanged();
    void remoteFailureChanged();

private:
    // ---- Shared helpers (PlayerEngine.cpp) -----------------------------------------------
    // A new track whose readiness recomputes the duration and whose end reaches itemEnded();
    // both hold the engine weakly.
    VideoTrack *makeTrack(const QUrl &url, bool knownMissing = false);
    // Runs `work` on the main thread after `seconds` while the engine still exists.
    quint64 later(double seconds, std::function<void()> work);
    void cancelLater(quint64 id);
    void updateCursor();
    QList<ScreenInfo> screenList() const;

    // ---- Outputs -------------------------------------------------------------------------
    void applyLive();
    void refocusControl();
    // Outputs
    // Holds the screensaver off while any player plays or the screens are live; run by the tick.
    void updateScreenSaver();
    bool m_screenSaverHeld = false;
    // Tells on each shown track's card whether its player stands behind the show's clock; run
    // by the tick.
    void watchPlayersKeepUp();

    // ---- Transport -----------------------------------------------------------------------
    // `seconds` no further than the show's length, when it is known: the playhead never reads
    // past it, also when the master's time runs ahead of a length its track has not taken over.
    double withinShow(double seconds) const;
    void startSynced(double from);
    void recomputeDuration();
    void itemEnded(MediaPlayer *player);
    void applyPlaylistAssignments();
    // The playlist's current and next items keep their players ready (VideoTrack::setKeptReady).
    void keepPlaylistItemsReady();
    // Transport
    friend struct EngineTestAccess; // tests reach the end of items and the cue watermark
    // The tracks with a window, also one whose file is missing (it has no player); shownTracks()
    // are those of them with a player.
    QList<VideoTrack *> windowedTracks() const;
    QList<VideoTrack *> shownTracks() const;
    bool isShownPlayer(const MediaPlayer *player) const;
    // Some video has a window, and none of those that have one can play (each failed, or its file
    // is missing).
    bool noShownVideoCanPlay() const;
    // The player runs on although its picture has reached its stated length: that length was an
    // estimate, and the video ends later.
    bool playsOnPastItsLength(const MediaPlayer *player) const;
    // A shown player whose picture stands short of where it ends within the show (it fell behind)
    // is paused there and sought to its last frame.
    void showLastFrameIfBehind(MediaPlayer *player);
    // Drops the pending synchronised start, if any: its completions and time limit do nothing.
    void voidPendingStart();
    // Gives the start `generation` its time limit, once none of its players is still opening.
    void limitStartTime(quint64 generation);
    // A player the start `generation` waited for has opened, failed or gone.
    void startPlayerOpened(quint64 generation);
    // The status line while the pending start waits for players to open, and after.
    void tellStartWait();
    // The common instant of the start `generation`, when its waits are over or its time is up.
    void launchStart(quint64 generation);
    void stopAtEnd();
    void switchItem(int index, QPointer<VideoTrack> old, bool autoplay, double fade);
    // A shown track's player failed: a running show goes on without it, and ends at once when
    // the video that now leads it has already reached its end.
    void shownVideoFailed(VideoTrack *track);
    // No shown video of a start or of the running show can play: the show stops and says why;
    // a playlist item ends as its end would, once the take that started it has finished.
    void shownVideosCannotPlay();
    // The playlist's current item cannot play (`why`: it failed, or its file is missing): it
    // stops, and once the take that started it has finished it ends as its end would.
    void playlistItemCannotPlay(const QString &why);
    // The playlist's current item could not play (`why`): the next item, item 0, or the end.
    void playlistItemFailed(const QString &why);

    // ---- Sessions ------------------------------------------------------------------------
    void clearSession(bool playlist);
    QList<QUrl> demoVideoURLs() const;
    // Sessions
    // saveSession() with its outcome: false when the session was not stored and the status line
    // says why (and `reason`, when given, without the status line's opening), so that an
    // operation which replaces the session stops instead of losing it. An open demo under its
    // own name counts as saved.
    bool saveOpenSession(const QString &name, QString *reason = nullptr);

    // ---- Videos --------------------------------------------------------------------------
    void freeScreen(const OutputTarget &target, VideoTrack *except);

    EngineServices m_services;

    // Published state, in the order the views know it.
    TrackListModel *m_trackModel = nullptr;
    QList<OutputTarget> m_targets;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
    bool m_loop = false;
    bool m_blackout = false;
    double m_fadeSeconds = 1.0;
    bool m_previewMode = false;
    int m_previewCount = 3;
    bool m_screensLive = false;
    QString m_sessionName;
    QMap<qint64, bool> m_lightNoteOn;
    bool m_showRemoteSheet = false;
    bool m_remoteEnabled = false;
    QString m_remoteCode;
    QString m_remoteFailure;
    bool m_isPlaylist = false;
    QList<ScreenKey> m_playlistScreens;
    int m_playlistIndex = 0;
    bool m_autoAdvance = true;
    bool m_playlistAsList = false;
    bool m_simpleMode = false;
    QStringList m_sessionNames;
    QString m_message;
    bool m_showSaveAsSheet = false;
    QList<LightCue> m_cues;
    QStringList m_lightButtons;
    QList<qint64> m_lightNotes;
    double m_timelineZoom = 1.0;
    std::optional<QUuid> m_filmstripTrackID;
    bool m_recordCues = false;
    std::optional<qint64> m_lastFired;
    QStringList m_midiDestinations;
    QString m_midiDestination;
    bool m_midiSendNoteOff = false;
    double m_lightOffsetMs = 0;
    bool m_canUndoCues = false;
    bool m_canRedoCues = false;
    QMap<QString, bool> m_sessionKinds;
    bool m_isDemo = false;

    // Internal state shared by the areas.
    QList<QList<LightCue>> m_undoStack;
    QList<QList<LightCue>> m_redoStack;
    // Where the master's position 0 lies on the players' clock, as set by the start that set it
    // running at a common instant; unknown (null player) after a pause.
    QPointer<MediaPlayer> m_originPlayer;
    qint64 m_originNs = 0;
    // Cue time plus offset at or below which cues do not fire.
    double m_lastCueCheck = -1.0;
    std::unique_ptr<SessionStore> m_store;
    QTimer *m_tickTimer = nullptr;
    bool m_observingEnds = false;
    bool m_cursorHidden = false;
    // A synchronised start is under way; the newest start owns it.
    bool m_busy = false;
    quint64 m_startGeneration = 0;
    quint64 m_startTimeLimit = 0; // scheduled work id of the pending start's time limit
    // The newest playlist take; older pending switches give way to it.
    quint64 m_takeGeneration = 0;
    // Transport
    std::shared_ptr<SyncStart> m_pendingStart;
    // What the status line says while the pending start waits for players to open (empty when
    // it does not), and what it said before.
    QString m_startWaitLine;
    QString m_lineBeforeStartWait;
    // A dip lowered the curtains and no switch has raised them yet.
    bool m_curtainsDipped = false;
    // The playlist items that failed, or were found missing, one after another since an item
    // last played to its end or the operator last took one: a take that comes round to one of
    // them stops the playlist.
    QSet<QUuid> m_failedItems;
    // A take that follows a failed item names it in its status line.
    QString m_failedItemNotice;
    bool m_takingAfterFailure = false;
    quint64 m_screensChangeWork = 0; // scheduled work id of the pending screen rebuild
    bool m_demoTurnedPreviewOn = false;
    bool m_started = false;
    bool m_startDone = false; // the start has reopened its session
    QSet<QString> m_toldRefusals;
    QString m_refusalNotice; // refused session files not yet told in the status line
    // The last opening of a stored session: the name asked for and what the status line said.
    QString m_openedName;
    QString m_openedMessage;
    bool m_refusalNoticeQueued = false;

    // Cues
    void setUndoFlags();
    // Once, from the constructor: the MIDI output reports sent groups back to this thread.
    void setUpCueSending();
    // The state changes of groups the MIDI output has sent, in the order they left.
    void applySentCues(const std::vector<quint64> &tags);
    // A light's state after its note left: on-state, flash.
    void showLightFired(int button, quint8 note);
    // A start or a seek lowered the watermark since it was last seen: a new pass begins.
    void noteWatermark();
    // Groups handed to the MIDI output and not yet reported sent, by tag.
    struct PlannedGroup {
        QList<LightCue> cues;
        QList<quint8> notes; // per cue, as sent
        double watermark = 0;
    };
    QHash<quint64, PlannedGroup> m_cuePlan;
    quint64 m_lastCueTag = 0;
    // Said once, at the end of start(), when MIDI cannot send (tellStartNotices).
    static QString midiFailureNotice();
    // Starts or stops the remote server as remoteEnabled says, and takes over its failure.
    void applyRemoteSwitch();
    void tellRefusedSessions(const QList<SessionStore::Refused> &refused);
    void tellRefusalNotice();
    void tellStartNotices();
    // "Opened “name”" with the videos that wait for their monitor and the files missing now.
    QString openedMessage(const QString &name) const;
    // Cues recorded by a light key while playing: fired by hand already, so their next falling
    // due in this pass is skipped. The watermark as last seen tells when a start lowered it.
    QList<QUuid> m_firedByHand;
    double m_watermarkSeen = -1.0;
};
