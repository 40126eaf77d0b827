// The engine's state, its settings, start-up, the tick, shutdown and the remote switch.
#include "PlayerEngine.h"

#include "Clock.h"
#include "CursorManager.h"
#include "Filmstrip.h"
#include "LightButtons.h"
#include "MediaPlayer.h"
#include "MidiPort.h"
#include "OutputDisplay.h"
#include "RemoteServerControl.h"
#include "SessionLimits.h"
#include "SessionStore.h"
#include "SettingsRead.h"
#include "SettingsStore.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// The tick's interval: ten ticks a second, each one refreshing the playhead, the lag badges on the
// cards, the cursor and the screensaver hold.
constexpr int tickMilliseconds = 100;
// A playing player whose picture stands further than this behind the show's clock says so on
// its card, and until it is back within the second figure: a player that only just keeps up is
// not told and untold at every tick.
constexpr double behindLimit = 1.0;
constexpr double caughtUpWithin = 0.5;
// The port that the phone link built by remoteURL() names.
constexpr int remotePort = 8090;

// User-perceived characters, as the stored code's length rule counts them.
int characterCount(const QString &text)
{
    // Grapheme boundaries, so a letter followed by a combining accent counts as one character, as
    // a reader would count it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Each step to a following boundary closes one character. For empty text the first step
    // returns -1, so the count stays 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString drawRemoteCode()
{
    // The upper bound is excluded, so the code runs from 1000 to 9999. It always has four digits
    // and passes the four-character check in the constructor on the next launch.
    return QString::number(QRandomGenerator::system()->bounded(1000, 10000));
}

QVariantMap screenKeyVariant(const ScreenKey &key)
{
    // The keys that the views read from each playlist screen, one map per ScreenKey.
    return {{QStringLiteral("displayID"), key.displayID},
            {QStringLiteral("name"), key.name},
            {QStringLiteral("width"), key.width},
            {QStringLiteral("height"), key.height},
            {QStringLiteral("index"), key.index}};
}

QString sessionsDirectory(const QString &given)
{
    // A folder handed in through the services, as tests do, wins over the platform's data folder.
    if (!given.isEmpty())
        return given;
    // Without a data folder the store fails every save and open, and says so in the status line.
    const Result<QString> folder = SessionStore::defaultDirectory();
    return folder.ok() ? folder.value() : QString();
}

} // namespace

PlayerEngine::PlayerEngine(const EngineServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_trackModel(new TrackListModel(this))
{
    // Each setting that is missing or unreadable falls back to its default. These plain reads run
    // no assignment effect, as the header promises.
    const SettingsStore &settings = *m_services.settings;
    m_fadeSeconds = Settings::readDouble(settings, EngineSettings::fadeSeconds).value_or(1.0);
    m_remoteEnabled = Settings::readBool(settings, EngineSettings::remoteEnabled).value_or(false);
    const std::optional<QString> storedCode = Settings::readString(settings, EngineSettings::remoteCode);
    // A stored code is kept only when it has exactly four user-perceived characters. A missing or
    // damaged one is replaced by a fresh code, which is written back so the next launch keeps it.
    if (storedCode && characterCount(*storedCode) == 4) {
        m_remoteCode = *storedCode;
    } else {
        m_remoteCode = drawRemoteCode();
        m_services.settings->setValue(EngineSettings::remoteCode, m_remoteCode);
    }
    m_playlistAsList = Settings::readBool(settings, EngineSettings::playlistAsList).value_or(false);
    m_simpleMode = Settings::readBool(settings, EngineSettings::simpleMode).value_or(false);
    // Button names and notes start from the defaults until something assigns them.
    m_lightButtons = LightButtons::defaultNames();
    m_lightNotes = LightButtons::defaultNotes();
    m_store = std::make_unique<SessionStore>(sessionsDirectory(m_services.sessionsDirectory));
    setUpCueSending();
}

PlayerEngine::~PlayerEngine()
{
    // The MIDI output outlives the engine: it must neither send its cues on nor report to it.
    if (MidiPort *port = m_services.midi) {
        port->setSentHandler({});
        port->cancelSchedule();
    }
}

// ---- Life -------------------------------------------------------------------------------

void PlayerEngine::start()
{
    // Set before any work, so a second call returns at once, even one made from inside the work
    // below.
    if (m_started)
        return;
    m_started = true;
    const SettingsStore &settings = *m_services.settings;

    // These go through the setters so that their effects run: the port receives its destination
    // and the cue schedule is rebuilt. Each setter also writes back the value it was just given.
    setMidiDestination(Settings::readString(settings, EngineSettings::midiDestination).value_or(QString()));
    setLightOffsetMs(Settings::readDouble(settings, EngineSettings::lightOffsetMs).value_or(0));
    setMidiSendNoteOff(Settings::readBool(settings, EngineSettings::midiSendNoteOff).value_or(false));
    rescanMidiDestinations();

    // Targets come before the window layout, which places windows on them. Names come before the
    // reopening below, which checks the last session against m_sessionNames.
    refreshTargets();
    layoutOutputs();
    reloadNames();

    // Qt timers keep firing inside the nested loops of open menus and drags.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    m_tickTimer->setInterval(tickMilliseconds);
    connect(m_tickTimer, &QTimer::timeout, this, &PlayerEngine::tick);
    m_tickTimer->start();

    // From here on, a player's end of stream reaches itemEnded(). Before this, ends are ignored by
    // the handler set in makeTrack().
    m_observingEnds = true;
    connect(m_services.screens, &ScreenProvider::screensChanged, this, &PlayerEngine::screensChanged);

    // The demo markers are checked first, then a stored name that still exists. The show demo
    // opens only when nothing at all is stored. Example: the last session is "Gig", but the store
    // lists only "Rehearsal". Nothing is opened.
    const std::optional<QString> last = Settings::readString(settings, lastSessionKey());
    if (last == EngineSettings::demoShowMarker) {
        loadDemo(false);
    } else if (last == EngineSettings::demoPlaylistMarker) {
        loadDemo(true);
    } else if (last && m_sessionNames.contains(*last)) {
        loadSession(*last);
    } else if (m_sessionNames.isEmpty()) {
        loadDemo(false);
    }
    // Once the session is in place: the server answers the state from its own thread without
    // waiting for this one, so that a phone asking meanwhile would read an empty "Untitled".
    if (m_remoteEnabled)
        applyRemoteSwitch();
    // From here on the start counts as done, as m_startDone tells the other areas.
    m_startDone = true;
    tellStartNotices(); // last, so that the reopening's message does not hide them
}

void PlayerEngine::shutdown()
{
    // Pausing comes first, so no player is still running while its track is torn down.
    pause();
    for (VideoTrack *track : tracks())
        track->teardown();
    // The windows went with the teardown, and the views learn this through outputsChanged.
    emit outputsChanged();
    if (m_cursorHidden) {
        m_services.cursor->unhide();
        m_cursorHidden = false;
    }
}

void PlayerEngine::tick()
{
    // While a synchronised start is under way, the master's time is not taken as the playhead. A
    // NaN or infinite time is skipped, and the playhead keeps its last value.
    if (!m_busy) {
        if (MediaPlayer *player = master()) {
            const double seconds = player->currentTime();
            if (std::isfinite(seconds))
                setCurrentTime(withinShow(seconds));
        }
    }
    // These three run on every tick, including while a start is pending.
    watchPlayersKeepUp();
    updateCursor();
    updateScreenSaver();
}

// Between starts nothing corrects the players, so one that cannot keep up (a picture too large
// for the machine, a machine too busy) drifts behind the others unseen unless its card says so.
// The show's clock is the start's: the master's position 0 lies at m_originNs on the players'
// clock, and every other player shows the same moment, or its own end once past it.
void PlayerEngine::watchPlayersKeepUp()
{
    // The badges are judged only while playing, with no start pending and with an origin set by
    // the last start. Otherwise `behind` stays empty, and every card's badge is cleared.
    const bool running = m_isPlaying && !m_busy && m_originPlayer;
    // The origin is in nanoseconds on the players' clock. Example: 12.3e9 ns since the origin
    // gives showTime 12.3 s.
    const double showTime = running ? double(m_originPlayer->clockNow() - m_originNs) / 1e9 : 0;
    for (VideoTrack *track : tracks()) {
        const MediaPlayer *player = track->player();
        std::optional<double> behind;
        if (running && player && track->display() && player->isPlaying()
            && player->status() == MediaPlayer::Status::ready) {
            // A player is due no further than its own length, when that is known. Example:
            // showTime 12 and duration 10 give due 10. A shownTime of 8.7 then makes the lag 1.3.
            const double due = player->duration() > 0 ? std::min(showTime, player->duration()) : showTime;
            const double lag = due - player->shownTime();
            // Example: a lag of 1.3 exceeds behindLimit, so the card is marked. At later ticks a
            // lag of 0.7 keeps the mark, because the card is already behind and 0.7 exceeds
            // caughtUpWithin. A lag of 0.4 clears it.
            if (lag > behindLimit || (track->secondsBehind() && lag > caughtUpWithin))
                behind = lag;
        }
        // The value is assigned only on a change, so the card is not told the same thing ten times
        // a second.
        if (behind != track->secondsBehind())
            track->setSecondsBehind(behind);
    }
}

void PlayerEngine::updateCursor()
{
    // The cursor is hidden only when the screens are live, preview mode is off, some track has a
    // window, the first screen's frame is known, and the pointer lies outside that frame. In every
    // other case it is shown.
    bool hide = false;
    if (m_screensLive && !m_previewMode) {
        const bool shown = std::any_of(tracks().begin(), tracks().end(),
                                       [](const VideoTrack *track) { return track->display() != nullptr; });
        if (shown) {
            const std::optional<QRect> ownScreen = m_services.screens->firstScreenFrame();
            hide = ownScreen && !ownScreen->contains(m_services.cursor->position());
        }
    }
    // The cursor service is called only when the wanted state differs from the last one applied,
    // so hide and unhide stay paired.
    if (hide == m_cursorHidden)
        return;
    if (hide)
        m_services.cursor->hide();
    else
        m_services.cursor->unhide();
    m_cursorHidden = hide;
}

QList<ScreenInfo> PlayerEngine::screenList() const
{
    return m_services.screens->screens();
}

VideoTrack *PlayerEngine::makeTrack(const QUrl &url, bool knownMissing)
{
    auto *track = new VideoTrack(url, *m_services.players, this, knownMissing);
    // A weak hold: a track that becomes ready after the engine is gone does nothing.
    track->onReady = [self = QPointer(this)] {
        if (self)
            self->recomputeDuration();
    };
    // A video that fails while the show plays no longer leads it: the longest of the others does,
    // and with none left the show stops. (The problem line also tells a player that falls behind
    // or is slow to answer; that changes nothing here.)
    connect(track, &VideoTrack::problemChanged, this, [this, track] {
        // This runs only when a problem appears, not when one clears.
        if (!track->problem())
            return;
        recomputeDuration();
        // Only a player in the failed state takes the track out of the running show. Other
        // problems only recompute the length.
        if (track->player() && track->player()->status() == MediaPlayer::Status::failed)
            shownVideoFailed(track);
    });
    if (MediaPlayer *player = track->player()) {
        // The handler is dropped when the engine is destroyed, because the engine is the
        // connection's context. The QPointer covers a player that is gone by the time the queued
        // end arrives.
        connect(player, &MediaPlayer::endOfStream, this, [this, from = QPointer(player)] {
            if (m_observingEnds && from)
                itemEnded(from);
        });
        // The video plays on; the operator hears why the sound stopped.
        connect(player, &MediaPlayer::audioOutputFailed, this, [this, name = track->fileName()] {
            setMessage(QStringLiteral("Sound output failed for “") + name
                       + QStringLiteral("” · the video plays on without sound"));
        });
    }
    return track;
}

quint64 PlayerEngine::later(double seconds, std::function<void()> work)
{
    // The work is wrapped so that the clock can still fire it after the engine is gone, in which
    // case it does nothing.
    return m_services.clock->schedule(seconds, [self = QPointer(this), work = std::move(work)] {
        if (self)
            work();
    });
}

void PlayerEngine::cancelLater(quint64 id)
{
    // An id of 0 stands for no pending work, as in m_screensChangeWork and m_startTimeLimit, and
    // is ignored.
    if (id != 0)
        m_services.clock->cancel(id);
}

// ---- Tracks -----------------------------------------------------------------------------

void PlayerEngine::setTracks(const QList<VideoTrack *> &list)
{
    const QList<VideoTrack *> old = tracks();
    for (VideoTrack *track : list) {
        // The engine becomes the parent of every listed track, so the tracks it keeps go with it.
        if (track->parent() != this)
            track->setParent(this);
    }
    m_trackModel->replace(list);
    // A set: a session of thousands replacing another would otherwise compare every pair.
    const QSet<VideoTrack *> kept(list.begin(), list.end());
    // Tracks dropped from the list are deleted only later in the event loop, so a caller further
    // up the stack can still touch them during this turn. Example: the old list is A, B and the
    // new one is B, C. Only A is deleted.
    for (VideoTrack *track : old) {
        if (!kept.contains(track))
            track->deleteLater();
    }
    emit tracksChanged();
    emit currentPlaylistTrackChanged();
}

void PlayerEngine::appendTrack(VideoTrack *track)
{
    if (track->parent() != this)
        track->setParent(this);
    m_trackModel->append(track);
    emit tracksChanged();
    emit currentPlaylistTrackChanged();
}

void PlayerEngine::removeTrackAt(int index)
{
    // An index with no track does nothing.
    VideoTrack *track = m_trackModel->at(index);
    if (!track)
        return;
    m_trackModel->removeAt(index);
    // The track is deleted only if no other row still lists it.
    if (!tracks().contains(track))
        track->deleteLater();
    emit tracksChanged();
    emit currentPlaylistTrackChanged();
}

void PlayerEngine::moveTrackRow(int from, int to)
{
    // An index out of range, or a move onto the same row, changes nothing and emits nothing.
    if (from == to || from < 0 || to < 0 || from >= tracks().size() || to >= tracks().size())
        return;
    m_trackModel->move(from, to);
    // The items kept ready are the current one and the one after it, and a move can change which
    // one is next.
    if (m_isPlaylist)
        keepPlaylistItemsReady();
    emit tracksChanged();
    emit currentPlaylistTrackChanged();
}

// ---- Plain published state --------------------------------------------------------------

QVariantList PlayerEngine::targetList() const
{
    // Each target is wrapped as its gadget, so the views can read its properties.
    QVariantList list;
    for (const OutputTarget &target : m_targets)
        list.append(QVariant::fromValue(target));
    return list;
}

void PlayerEngine::setTargets(const QList<OutputTarget> &targets)
{
    // Emits on every assignment, even an equal one. The screen summary is derived from the
    // targets.
    m_targets = targets;
    emit targetsChanged();
    emit screenSummaryChanged();
}

void PlayerEngine::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

void PlayerEngine::setCurrentTime(double seconds)
{
    if (m_currentTime == seconds)
        return;
    m_currentTime = seconds;
    emit currentTimeChanged();
}

void PlayerEngine::setDuration(double seconds)
{
    // The comparison is exact, so equal lengths emit nothing.
    if (m_duration == seconds)
        return;
    m_duration = seconds;
    emit durationChanged();
    // A length that shrinks (a video ended before its estimate, the longest went) takes the
    // playhead with it.
    if (m_currentTime > seconds && seconds > 0)
        setCurrentTime(seconds);
}

void PlayerEngine::setLoop(bool loop)
{
    if (m_loop == loop)
        return;
    m_loop = loop;
    if (m_isPlaylist)
        keepPlaylistItemsReady(); // the last item's next one is the first only while looping
    emit loopChanged();
}

void PlayerEngine::setSessionName(const QString &name)
{
    if (m_sessionName == name)
        return;
    m_sessionName = name;
    emit sessionNameChanged();
}

QVariantMap PlayerEngine::lightNoteOnMap() const
{
    QVariantMap map;
    // The map keys must be text. Note 60 becomes the key "60".
    for (auto it = m_lightNoteOn.begin(); it != m_lightNoteOn.end(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

void PlayerEngine::setLightNoteOn(const QMap<qint64, bool> &states)
{
    if (m_lightNoteOn == states)
        return;
    m_lightNoteOn = states;
    emit lightNoteOnChanged();
}

void PlayerEngine::setShowRemoteSheet(bool show)
{
    if (m_showRemoteSheet == show)
        return;
    m_showRemoteSheet = show;
    emit showRemoteSheetChanged();
}

void PlayerEngine::setIsPlaylist(bool playlist)
{
    if (m_isPlaylist == playlist)
        return;
    m_isPlaylist = playlist;
    emit isPlaylistChanged();
    emit visibleSessionNamesChanged();
    scheduleCues(); // a playlist fires no cue by itself
}

QVariantList PlayerEngine::playlistScreenList() const
{
    QVariantList list;
    for (const ScreenKey &key : m_playlistScreens)
        list.append(screenKeyVariant(key));
    return list;
}

void PlayerEngine::setPlaylistScreens(const QList<ScreenKey> &keys)
{
    if (m_playlistScreens == keys)
        return;
    m_playlistScreens = keys;
    emit playlistScreensChanged();
}

void PlayerEngine::setPlaylistIndex(int index)
{
    if (m_playlistIndex == index)
        return;
    // The index selects the current playlist track, so both signals follow it.
    m_playlistIndex = index;
    emit playlistIndexChanged();
    emit currentPlaylistTrackChanged();
}

void PlayerEngine::setAutoAdvance(bool on)
{
    if (m_autoAdvance == on)
        return;
    m_autoAdvance = on;
    emit autoAdvanceChanged();
}

void PlayerEngine::setSessionNames(const QStringList &names)
{
    if (m_sessionNames == names)
        return;
    m_sessionNames = names;
    emit sessionNamesChanged();
    emit visibleSessionNamesChanged();
}

void PlayerEngine::setMessage(const QString &text)
{
    if (m_message == text)
        return;
    m_message = text;
    emit messageChanged();
}

void PlayerEngine::setShowSaveAsSheet(bool show)
{
    if (m_showSaveAsSheet == show)
        return;
    m_showSaveAsSheet = show;
    emit showSaveAsSheetChanged();
}

QObject *PlayerEngine::filmstripObject() const
{
    return m_services.filmstrip;
}

QVariantList PlayerEngine::cueList() const
{
    QVariantList list;
    for (const LightCue &cue : m_cues) {
        // The same form, without braces and in upper case, as filmstripTrackIDText(), so a cue's
        // id and a track's id compare as text.
        list.append(QVariantMap{{QStringLiteral("id"), cue.id.toString(QUuid::WithoutBraces).toUpper()},
                                {QStringLiteral("time"), cue.time},
                                {QStringLiteral("button"), cue.button}});
    }
    return list;
}

void PlayerEngine::setLightButtons(const QStringList &names)
{
    if (m_lightButtons == names)
        return;
    m_lightButtons = names;
    emit lightButtonsChanged();
}

void PlayerEngine::setLightButtonName(int button, const QString &name)
{
    // Buttons count from 1. A button out of range is ignored without a message.
    if (button < 1 || button > m_lightButtons.size())
        return;
    if (!SessionLimits::textFits(name)) {
        setMessage(SessionLimits::textTooLongToKeep());
        // The field that was typed or pasted into shows the name kept again.
        emit lightButtonsChanged();
        return;
    }
    // The edit is made on a copy and goes through the setter, so an unchanged name emits nothing.
    QStringList names = m_lightButtons;
    names[button - 1] = name;
    setLightButtons(names);
}

QVariantList PlayerEngine::lightNoteList() const
{
    QVariantList list;
    for (qint64 note : m_lightNotes)
        list.append(note);
    return list;
}

void PlayerEngine::setLightNotes(const QList<qint64> &notes)
{
    if (m_lightNotes == notes)
        return;
    m_lightNotes = notes;
    emit lightNotesChanged();
    scheduleCues(); // the notes of the cues still to come
}

void PlayerEngine::setLightNote(int button, int note)
{
    if (button < 1 || button > m_lightNotes.size())
        return;
    QList<qint64> notes = m_lightNotes;
    // Example: 200 is kept as 127, and -5 as 0.
    notes[button - 1] = qBound(0, note, 127);
    setLightNotes(notes);
}

void PlayerEngine::setTimelineZoom(double zoom)
{
    // Example: NaN gives 1, 0.5 gives 1 and 45 gives 30. The value is clamped before the
    // comparison, so asking for 45 while at 30 does nothing.
    const double kept = std::isfinite(zoom) ? std::clamp(zoom, 1.0, 30.0) : 1.0;
    if (m_timelineZoom == kept)
        return;
    m_timelineZoom = kept;
    emit timelineZoomChanged();
}

QString PlayerEngine::filmstripTrackIDText() const
{
    return m_filmstripTrackID ? m_filmstripTrackID->toString(QUuid::WithoutBraces).toUpper() : QString();
}

void PlayerEngine::setFilmstripTrackIDText(const QString &id)
{
    // Text that does not parse, including empty text, gives the null UUID. That null UUID is taken
    // as no track.
    const QUuid uuid = QUuid::fromString(id);
    setFilmstripTrackID(uuid.isNull() ? std::nullopt : std::optional<QUuid>(uuid));
}

void PlayerEngine::setRecordCues(bool on)
{
    if (m_recordCues == on)
        return;
    m_recordCues = on;
    emit recordCuesChanged();
}

QVariant PlayerEngine::lastFiredVariant() const
{
    return m_lastFired ? QVariant(*m_lastFired) : QVariant();
}

void PlayerEngine::setLastFired(const std::optional<qint64> &button)
{
    if (m_lastFired == button)
        return;
    m_lastFired = button;
    emit lastFiredChanged();
}

void PlayerEngine::setMidiDestinations(const QStringList &names)
{
    if (m_midiDestinations == names)
        return;
    m_midiDestinations = names;
    emit midiDestinationsChanged();
}

void PlayerEngine::rescanMidiDestinations()
{
    // Without a MIDI port the list is empty.
    setMidiDestinations(m_services.midi ? m_services.midi->destinationNames() : QStringList());
}

QVariantMap PlayerEngine::sessionKindsMap() const
{
    QVariantMap map;
    for (auto it = m_sessionKinds.begin(); it != m_sessionKinds.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void PlayerEngine::setSessionKinds(const QMap<QString, bool> &kinds)
{
    if (m_sessionKinds == kinds)
        return;
    m_sessionKinds = kinds;
    emit sessionKindsChanged();
    emit visibleSessionNamesChanged();
}

void PlayerEngine::setIsDemo(bool demo)
{
    if (m_isDemo == demo)
        return;
    m_isDemo = demo;
    emit isDemoChanged();
}

// ---- Properties with assignment effects -------------------------------------------------

void PlayerEngine::setBlackout(bool black)
{
    if (m_blackout == black)
        return;
    m_blackout = black;
    // Every window of every track follows the curtain, each over the current fade length.
    for (VideoTrack *track : tracks()) {
        for (OutputDisplay *window : track->displays())
            window->setBlackout(black, m_fadeSeconds);
    }
    emit blackoutChanged();
}

void PlayerEngine::setFadeSeconds(double seconds)
{
    // The setting is written on every assignment, and the signal is sent only on a change. Fades
    // already running keep the length they started with.
    const bool changed = m_fadeSeconds != seconds;
    m_fadeSeconds = seconds;
    m_services.settings->setValue(EngineSettings::fadeSeconds, seconds);
    if (changed)
        emit fadeSecondsChanged();
}

void PlayerEngine::setPreviewMode(bool on)
{
    if (m_previewMode == on)
        return;
    m_previewMode = on;
    emit previewModeChanged();
    emit screenSummaryChanged();
    // Targets are rebuilt before the windows are laid out on them.
    refreshTargets();
    layoutOutputs();
}

void PlayerEngine::setPreviewCount(int count)
{
    // Bounded before the comparison. Example: 9 becomes 6, 0 becomes 1, and asking for 9 while at
    // 6 does nothing.
    count = qBound(1, count, 6);
    if (m_previewCount == count)
        return;
    m_previewCount = count;
    emit previewCountChanged();
    if (m_previewMode) {
        refreshTargets();
        layoutOutputs();
    }
}

void PlayerEngine::setScreensLive(bool live)
{
    if (m_screensLive == live)
        return;
    m_screensLive = live;
    emit screensLiveChanged();
    applyLive();
}

void PlayerEngine::setRemoteEnabled(bool enabled)
{
    const bool changed = m_remoteEnabled != enabled;
    m_remoteEnabled = enabled;
    m_services.settings->setValue(EngineSettings::remoteEnabled, enabled);
    if (changed)
        emit remoteEnabledChanged();
    // The switch runs even when the value is unchanged, so assigning true again calls the server's
    // start again and reads its failure anew.
    applyRemoteSwitch();
}

void PlayerEngine::applyRemoteSwitch()
{
    if (m_remoteEnabled)
        m_services.remote->start(this, m_remoteCode);
    else
        m_services.remote->stop();
    // The failure is read right after the start. While the remote is off, the failure is always
    // empty.
    const QString failure = m_remoteEnabled ? m_services.remote->failure() : QString();
    if (failure != m_remoteFailure) {
        m_remoteFailure = failure;
        emit remoteFailureChanged();
    }
}

void PlayerEngine::setPlaylistAsList(bool on)
{
    const bool changed = m_playlistAsList != on;
    m_playlistAsList = on;
    m_services.settings->setValue(EngineSettings::playlistAsList, on);
    if (changed)
        emit playlistAsListChanged();
}

void PlayerEngine::setSimpleMode(bool on)
{
    const bool changed = m_simpleMode != on;
    m_simpleMode = on;
    m_services.settings->setValue(EngineSettings::simpleMode, on);
    if (changed)
        emit simpleModeChanged();
}

void PlayerEngine::setCues(const QList<LightCue> &cues)
{
    const bool changed = m_cues != cues;
    m_cues = cues;
    if (changed)
        emit cuesChanged();
    // Every assignment reschedules, even an equal one, as the header promises for cues.
    scheduleCues();
}

void PlayerEngine::setFilmstripTrackID(const std::optional<QUuid> &id)
{
    const bool changed = m_filmstripTrackID != id;
    m_filmstripTrackID = id;
    if (changed)
        emit filmstripTrackIDChanged();
    // Runs on every assignment, so an unchanged id still refreshes the filmstrip.
    updateFilmstrip();
}

void PlayerEngine::setMidiDestination(const QString &name)
{
    const bool changed = m_midiDestination != name;
    m_midiDestination = name;
    if (m_services.midi)
        m_services.midi->setDestinationName(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
    m_services.settings->setValue(EngineSettings::midiDestination, name);
    if (changed)
        emit midiDestinationChanged();
}

void PlayerEngine::setMidiSendNoteOff(bool on)
{
    const bool changed = m_midiSendNoteOff != on;
    m_midiSendNoteOff = on;
    m_services.settings->setValue(EngineSettings::midiSendNoteOff, on);
    if (changed) {
        emit midiSendNoteOffChanged();
        scheduleCues(); // the cues still to come leave with or without their Note Offs
    }
}

void PlayerEngine::setLightOffsetMs(double milliseconds)
{
    // NaN would silence every cue and cannot be written to the settings file.
    if (!std::isfinite(milliseconds))
        milliseconds = 0;
    const bool changed = m_lightOffsetMs != milliseconds;
    m_lightOffsetMs = milliseconds;
    m_services.settings->setValue(EngineSettings::lightOffsetMs, milliseconds);
    if (changed)
        emit lightOffsetMsChanged();
    scheduleCues();
}

// ---- Phone remote -----------------------------------------------------------------------

void PlayerEngine::newRemoteCode()
{
    // Unlike the constructor, this always draws a new code, whatever the old one was.
    m_remoteCode = drawRemoteCode();
    m_services.settings->setValue(EngineSettings::remoteCode, m_remoteCode);
    emit remoteCodeChanged();
    m_services.remote->updateCode(m_remoteCode);
}

QString PlayerEngine::remoteURL() const
{
    QString host = m_services.remote->localIPAddress();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(remotePort)
        + QStringLiteral("/?code=") + m_remoteCode;
}
