// The engine's session operations: saving, opening, deleting and clearing sessions, switching
// between show and playlist, the list of stored names, import and export of exchange files,
// and the built-in demos.
#include "PlayerEngine.h"

#include "DemoFolder.h"
#include "Dialogs.h"
#include "LightButtons.h"
#include "NameOrder.h"
#include "RegularFile.h"
#include "SessionLimits.h"
#include "SessionStore.h"
#include "SessionTransfer.h"
#include "SettingsRead.h"
#include "SettingsStore.h"
#include "TextCompare.h"
#include "VideoFileTypes.h"
#include "WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// Names of the built-in demos: loadSession rebuilds them instead of reading the store, and saving
// under them is refused.
const QString demoShowName = QStringLiteral("Demo Show");
const QString demoPlaylistName = QStringLiteral("Demo Playlist");

// "1 video", "2 videos".
QString videoCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" video") : QStringLiteral(" videos"));
}

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

// An empty list of extra screens is stored as absent rather than as an empty list.
std::optional<QList<ScreenKey>> unlessEmpty(const QList<ScreenKey> &keys)
{
    return keys.isEmpty() ? std::nullopt : std::optional<QList<ScreenKey>>(keys);
}

// A stable sort keeps cues with equal times in their given order.
QList<LightCue> sortedByTime(QList<LightCue> cues)
{
    std::stable_sort(cues.begin(), cues.end(),
                     [](const LightCue &a, const LightCue &b) { return a.time < b.time; });
    return cues;
}

QList<ScreenKey> keysOf(const QList<OutputTarget> &targets)
{
    QList<ScreenKey> keys;
    for (const OutputTarget &target : targets)
        keys.append(target.key);
    return keys;
}

QList<OutputTarget> nonMainTargets(const QList<OutputTarget> &targets)
{
    QList<OutputTarget> list;
    for (const OutputTarget &target : targets) {
        if (!target.isMain)
            list.append(target);
    }
    return list;
}

QList<OutputTarget> mainTargets(const QList<OutputTarget> &targets)
{
    QList<OutputTarget> list;
    for (const OutputTarget &target : targets) {
        if (target.isMain)
            list.append(target);
    }
    return list;
}

// Lists the exchange extension in lower and upper case, so file panels that match case-sensitively
// still show both.
QString exchangeFilter()
{
    const QString extension = QString(SessionTransfer::fileExtension);
    return QStringLiteral("Vantelo session (*.%1 *.%2)").arg(extension, extension.toUpper());
}

} // namespace

// ---- Saving -------------------------------------------------------------------------------

bool PlayerEngine::isReservedSessionName(const QString &cleanedName)
{
    // Compared with TextCompare::sameIgnoringCase, so other spellings of the demo names are
    // refused too.
    return TextCompare::sameIgnoringCase(cleanedName, demoShowName)
        || TextCompare::sameIgnoringCase(cleanedName, demoPlaylistName);
}

// Same as saveOpenSession but drops the success flag; failures only reach the status line.
void PlayerEngine::saveSession(const QString &name)
{
    saveOpenSession(name);
}

bool PlayerEngine::saveOpenSession(const QString &name, QString *reason)
{
    // The demos are rebuilt at every opening and never stored under their own names; quitting,
    // a new session and a switch of kind all come through here with the demo's name.
    if (m_isDemo && (name == demoShowName || name == demoPlaylistName))
        return true;

    // Example: "  Show: A/B  " becomes "Show- A-B"; a name of only spaces ends up empty and is
    // refused.
    const QString cleaned = cleanSessionName(name);
    if (cleaned.isEmpty()) {
        setMessage(QStringLiteral("Enter a session name"));
        return false;
    }
    if (isReservedSessionName(cleaned)) {
        // Only the store's own failure is copied to reason; these early refusals set only the
        // status line.
        setMessage(quoted(cleaned) + QStringLiteral(" is the name of the built-in demo — choose another name"));
        return false;
    }

    QList<Assignment> assignments;
    for (const VideoTrack *track : tracks()) {
        Assignment assignment;
        // A playlist keeps each video's show-mode monitors; its own screens are stored apart.
        assignment.screen = m_isPlaylist ? track->showTarget() : track->target();
        assignment.extraScreens = unlessEmpty(m_isPlaylist ? track->showExtras() : track->extraTargets());
        assignment.videoPath = track->url().toLocalFile();
        assignment.volume = track->volume();
        assignment.muted = track->muted();
        assignment.scaling = track->scaling();
        assignments.append(assignment);
    }
    Session session(cleaned, assignments, m_loop, m_cues, m_lightButtons, m_lightNotes);
    if (m_isPlaylist) {
        session.playlist = true;
        session.playlistScreens = m_playlistScreens;
        session.autoAdvance = m_autoAdvance;
    }

    // On failure nothing of the engine changes: name, demo flag and settings stay as they were.
    const Status saved = m_store->save(session);
    if (!saved) {
        setMessage(QStringLiteral("Couldn’t save: ") + saved.error());
        if (reason)
            *reason = saved.error();
        return false;
    }
    setSessionName(cleaned);
    setIsDemo(false);
    m_services.settings->setValue(EngineSettings::lastSession, cleaned);
    // reloadNames comes before the message, so a refusal notice it queues runs afterwards and is
    // appended to "Saved …".
    reloadNames();
    setMessage(QStringLiteral("Saved ") + quoted(cleaned) + QStringLiteral(" · ") + videoCount(tracks().size()));
    return true;
}

// An unnamed session opens the save-as sheet instead of saving.
void PlayerEngine::saveCurrentOrAsk()
{
    if (!m_sessionName.isEmpty())
        saveSession(m_sessionName);
    else
        setShowSaveAsSheet(true);
}

// Returns an empty string when there is nothing to save or the save worked; otherwise the reason
// to show.
QString PlayerEngine::saveBeforeQuit()
{
    QString reason;
    if (m_sessionName.isEmpty() || saveOpenSession(m_sessionName, &reason))
        return {};
    // A name refused before the store is asked (a file's inner name may be a demo's or blank) is
    // told in the status line's own words.
    return reason.isEmpty() ? m_message : reason;
}

// Each character listed in unsafe becomes a dash, then surrounding whitespace is trimmed.
QString PlayerEngine::cleanSessionName(const QString &name)
{
    static const QString unsafe = QStringLiteral("/\\:?%*|\"<>");
    QString cleaned = name;
    for (QChar &character : cleaned) {
        if (unsafe.contains(character))
            character = QLatin1Char('-');
    }
    return cleaned.trimmed();
}

// ---- Opening, deleting, clearing ----------------------------------------------------------

void PlayerEngine::loadSession(const QString &name)
{
    // The demo names are matched exactly and rebuilt, never read from the store.
    if (name == demoShowName) {
        loadDemo(false);
        return;
    }
    if (name == demoPlaylistName) {
        loadDemo(true);
        return;
    }

    // The store is read first; on failure the open session is left as it was.
    const Result<Session> loaded = m_store->load(name);
    if (!loaded) {
        setMessage(QStringLiteral("Couldn’t open ") + quoted(name) + QStringLiteral(": ") + loaded.error());
        return;
    }
    const Session &session = *loaded;

    pause();
    setIsDemo(false);
    setLightNoteOn({});
    // Preview mode switched on by a demo is switched off again; preview mode the operator chose
    // stays.
    if (m_demoTurnedPreviewOn) {
        m_demoTurnedPreviewOn = false;
        setPreviewMode(false);
    }
    for (VideoTrack *track : tracks())
        track->teardown();

    // A session's videos mostly share a few folders; when a folder is gone (a drive not
    // plugged in), it answers for all of its files at once instead of one look-up per file.
    QHash<QString, bool> folderExists;
    QList<VideoTrack *> opened;
    for (const Assignment &assignment : session.assignments) {
        const QString folder = QFileInfo(assignment.videoPath).path();
        auto known = folderExists.constFind(folder);
        if (known == folderExists.constEnd())
            known = folderExists.insert(folder, QFileInfo::exists(folder));
        // The second argument is true when the video's folder was not found.
        VideoTrack *track = makeTrack(QUrl::fromLocalFile(assignment.videoPath), !known.value());
        const QList<ScreenKey> extras = assignment.extraScreens.value_or(QList<ScreenKey>());
        // The saved screens go both to the live targets and to the show copies that
        // saveOpenSession writes for a playlist.
        track->setTarget(assignment.screen);
        track->setExtraTargets(extras);
        track->setShowTarget(assignment.screen);
        track->setShowExtras(extras);
        track->setVolume(assignment.volume);
        track->setMuted(assignment.muted);
        // Sessions without a scaling open as fit.
        track->setScaling(assignment.scaling.value_or(ScalingMode::fit));
        opened.append(track);
    }
    setTracks(opened);

    // Older sessions without these fields open as a show, with no playlist screens and
    // auto-advance on.
    setIsPlaylist(session.playlist.value_or(false));
    setPlaylistScreens(session.playlistScreens.value_or(QList<ScreenKey>()));
    setAutoAdvance(session.autoAdvance.value_or(true));
    setPlaylistIndex(0);
    setLoop(session.loop);
    // Cues are sorted by time on the way in, whatever order the file holds.
    setCues(sortedByTime(session.cues.value_or(QList<LightCue>())));
    resetUndo();
    setLightButtons(LightButtons::normalized(session.lightButtons));
    setLightNotes(LightButtons::normalizedNotes(session.lightNotes));
    setFilmstripTrackID(std::nullopt);
    setSessionName(session.name);
    setCurrentTime(0);
    // The layout runs after tracks and targets are set, and before openedMessage, which counts
    // targets left without a resolved place.
    layoutOutputs();

    m_services.settings->setValue(EngineSettings::lastSession, session.name);
    // Remembered per kind too, so switchTab can reopen this session when the operator returns to
    // this kind.
    m_services.settings->setValue(m_isPlaylist ? EngineSettings::lastPlaylistSession
                                               : EngineSettings::lastShowSession,
                                  session.name);

    // Kept so retellOpened can rebuild the message later with fresh counts.
    m_openedName = name;
    m_openedMessage = openedMessage(name);
    setMessage(m_openedMessage);
}

// Example: two tracks with a target but no place and one with a problem give "Opened “X” · 2
// waiting for a monitor · 1 file missing". A track moved onto an extra monitor has a resolved
// place and is not counted.
QString PlayerEngine::openedMessage(const QString &name) const
{
    qsizetype waiting = 0;
    qsizetype missing = 0;
    for (const VideoTrack *track : tracks()) {
        if (track->target() && !track->resolved())
            ++waiting;
        if (track->problem())
            ++missing;
    }
    QString text = QStringLiteral("Opened ") + quoted(name);
    if (waiting > 0)
        text += QStringLiteral(" · ") + QString::number(waiting) + QStringLiteral(" waiting for a monitor");
    if (missing > 0) {
        text += QStringLiteral(" · ") + QString::number(missing)
            + (missing == 1 ? QStringLiteral(" file missing") : QStringLiteral(" files missing"));
    }
    return text;
}

void PlayerEngine::retellOpened()
{
    // Only when the status line still shows the opened message unchanged; any later message is
    // left alone.
    if (m_openedMessage.isEmpty() || m_message != m_openedMessage)
        return;
    m_openedMessage = openedMessage(m_openedName);
    setMessage(m_openedMessage);
}

void PlayerEngine::deleteSession(const QString &name)
{
    const Status deleted = m_store->deleteSession(name);
    if (!deleted) {
        setMessage(QStringLiteral("Couldn’t delete: ") + deleted.error());
        return;
    }
    // Only the name is cleared; the tracks of a deleted open session stay loaded.
    if (m_sessionName == name)
        setSessionName(QString());
    reloadNames();
    setMessage(QStringLiteral("Deleted ") + quoted(name));
}

void PlayerEngine::newSession()
{
    // If saving the current session fails, nothing is cleared and the status line keeps the
    // reason.
    if (!m_sessionName.isEmpty() && !saveOpenSession(m_sessionName))
        return;
    clearSession(m_isPlaylist);
    setMessage(m_isPlaylist ? QStringLiteral("New playlist — add videos, then name it")
                            : QStringLiteral("New show — add videos, then name it"));
    setShowSaveAsSheet(true);
}

void PlayerEngine::clearSession(bool playlist)
{
    // stop rather than pause, then every track's resources are torn down before the list is
    // emptied.
    stop();
    for (VideoTrack *track : tracks())
        track->teardown();
    setTracks({});
    setCues({});
    resetUndo();
    setLightButtons(LightButtons::defaultNames());
    setLightNotes(LightButtons::defaultNotes());
    setLoop(false);
    setLightNoteOn({});

    setIsPlaylist(playlist);
    setPlaylistIndex(0);
    setAutoAdvance(true);
    setPlaylistScreens({});
    if (playlist) {
        // Every external monitor, or every preview window; this computer's screen only alone.
        const QList<OutputTarget> others = nonMainTargets(m_targets);
        setPlaylistScreens(keysOf(others.isEmpty() ? m_targets : others));
    }

    setFilmstripTrackID(std::nullopt);
    setSessionName(QString());
    setRecordCues(false);
    // With no last session stored, the next start has none to reopen.
    m_services.settings->remove(EngineSettings::lastSession);
    layoutOutputs();
}

void PlayerEngine::switchTab(bool toPlaylist)
{
    if (toPlaylist == m_isPlaylist)
        return;
    // The session that is about to be replaced must be safe first; when it cannot be stored,
    // the engine stays where it is and the status line keeps the reason.
    if (!m_sessionName.isEmpty() && !saveOpenSession(m_sessionName))
        return;

    QStringList candidates;
    for (const QString &name : m_sessionNames) {
        // A name without a known kind counts as a show.
        if (m_sessionKinds.value(name, false) == toPlaylist)
            candidates.append(name);
    }
    const QString key = toPlaylist ? EngineSettings::lastPlaylistSession : EngineSettings::lastShowSession;
    const std::optional<QString> last = Settings::readString(*m_services.settings, key);
    // Order of choice: the last session of that kind if still listed, then a remembered demo, then
    // the first listed session of that kind, else the demo.
    if (last && candidates.contains(*last)) {
        loadSession(*last);
        return;
    }
    if (last && (*last == EngineSettings::demoShowMarker || *last == EngineSettings::demoPlaylistMarker)) {
        loadDemo(toPlaylist);
        return;
    }
    if (!candidates.isEmpty())
        loadSession(candidates.first());
    else
        loadDemo(toPlaylist);
}

// Unlike clearSession it pauses rather than stops and leaves undo, loop, playlist state and the
// layout untouched.
void PlayerEngine::clearForTest()
{
    pause();
    for (VideoTrack *track : tracks())
        track->teardown();
    setTracks({});
    setCues({});
    setLightButtons(LightButtons::defaultNames());
    setLightNotes(LightButtons::defaultNotes());
    setSessionName(QString());
}

// ---- The list of stored sessions ----------------------------------------------------------

void PlayerEngine::reloadNames()
{
    // Names keep the store's listing order; files the store refused go to tellRefusedSessions.
    const SessionStore::Listing listing = m_store->listing();
    QStringList names;
    QMap<QString, bool> kinds;
    for (const SessionStore::Listed &session : listing.sessions) {
        names.append(session.name);
        kinds.insert(session.name, session.playlist);
    }
    setSessionKinds(kinds);
    setSessionNames(names);
    tellRefusedSessions(listing.refused);
}

// A file the list leaves out is told once a run: on standard error at once, and in the status
// line beside the outcome of the step that found it. The start tells what its listing found
// once it has reopened its session (whose message would hide it); later, the notice joins the
// message of the save, delete or import that listed the folder, once that step is over (its
// own message comes after the listing).
void PlayerEngine::tellRefusedSessions(const QList<SessionStore::Refused> &refused)
{
    QStringList news;
    for (const SessionStore::Refused &file : refused) {
        const QString text = QStringLiteral("Couldn’t list “%1”: %2.").arg(file.fileName, file.reason);
        // The full text is the key, so the same file with the same reason is told once a run,
        // while a new reason is told again.
        if (m_toldRefusals.contains(text))
            continue;
        m_toldRefusals.insert(text);
        qWarning().noquote() << text;
        news.append(text);
    }
    if (news.isEmpty())
        return;
    // A notice not yet shown is kept in front, so two listings before a showing join into one
    // message.
    if (!m_refusalNotice.isEmpty())
        news.prepend(m_refusalNotice);
    m_refusalNotice = news.join(QStringLiteral(" · "));
    // Before the start is done the notice waits for tellStartNotices; afterwards one queued call
    // per batch runs once the current step has written its own message.
    if (m_startDone && !m_refusalNoticeQueued) {
        m_refusalNoticeQueued = true;
        QMetaObject::invokeMethod(this, &PlayerEngine::tellRefusalNotice, Qt::QueuedConnection);
    }
}

void PlayerEngine::tellRefusalNotice()
{
    // The flag is cleared first so a later listing can queue another call.
    m_refusalNoticeQueued = false;
    if (m_refusalNotice.isEmpty())
        return;
    setMessage(m_message.isEmpty() ? m_refusalNotice : m_message + QStringLiteral(" · ") + m_refusalNotice);
    m_refusalNotice.clear();
}

// The start's last word: what the operator must know before the show, one after the other in
// the status line, which has room for one line (the whole of it shows on hovering): MIDI that
// cannot send first, as it is short, then the session files left out of the list.
void PlayerEngine::tellStartNotices()
{
    QStringList notices;
    if (!midiReady())
        notices.append(midiFailureNotice());
    // std::exchange empties the stored notice, so a later tellRefusalNotice cannot show it twice.
    if (!m_refusalNotice.isEmpty())
        notices.append(std::exchange(m_refusalNotice, QString()));
    if (!notices.isEmpty())
        setMessage(notices.join(QStringLiteral(" · ")));
}

// The stored names of the current kind only: playlists in playlist mode, shows otherwise.
QStringList PlayerEngine::visibleSessionNames() const
{
    QStringList names;
    for (const QString &name : m_sessionNames) {
        if (m_sessionKinds.value(name, false) == m_isPlaylist)
            names.append(name);
    }
    return names;
}

// ---- Import and export --------------------------------------------------------------------

void PlayerEngine::importSession()
{
    Dialogs::OpenPanel panel;
    panel.message = QStringLiteral("Choose a Vantelo session file (.hlvsession)");
    panel.nameFilters = {exchangeFilter(), QStringLiteral("JSON (*.json *.JSON)")};
    const QList<QUrl> chosen = m_services.dialogs->runOpenPanel(panel);
    // A cancelled panel returns silently.
    if (chosen.isEmpty())
        return;
    const QUrl &file = chosen.first();

    // Only a local regular file is read: a pipe or a device under a session's name must not
    // block the program or feed it endless bytes.
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    // The read is capped at SessionLimits::maxFileBytes; a non-local URL is never read.
    const Result<QByteArray> bytes = path.isEmpty() ? Result<QByteArray>(Error{})
                                                    : RegularFile::read(path, SessionLimits::maxFileBytes);
    const Result<Session> decoded = bytes ? SessionTransfer::decode(*bytes) : Result<Session>(Error{});
    // A session file beyond the limits is refused as such, and nothing of it is opened.
    const QString beyondLimits = !bytes && SessionLimits::isFileTooLarge(path) ? bytes.error()
        : !decoded && SessionLimits::isFileRefusal(decoded.error())           ? decoded.error()
                                                                              : QString();
    if (!beyondLimits.isEmpty()) {
        setMessage(QStringLiteral("Couldn’t open ") + quoted(file.fileName()) + QStringLiteral(": ") + beyondLimits);
        return;
    }
    if (!decoded) {
        setMessage(QStringLiteral("This is not a Vantelo session file"));
        return;
    }

    SessionTransfer::Relinked found =
        SessionTransfer::relink(*decoded, {QFileInfo(file.toLocalFile()).absolutePath()});
    if (!found.missing.isEmpty()) {
        Dialogs::Alert alert;
        alert.message = QStringLiteral("Find the videos");
        // At most the first six missing names are listed, to keep the alert short.
        alert.informativeText = QString::number(found.missing.size())
            + QStringLiteral(" video file(s) were not found on this computer:\n")
            + QStringList(found.missing.mid(0, 6)).join(QLatin1Char('\n'))
            + QStringLiteral("\n\nChoose the folder where they are (subfolders are searched too).");
        alert.buttons = {QStringLiteral("Choose Folder…"), QStringLiteral("Skip")};
        // Button 0 is "Choose Folder…"; relinking again from found.session replaces the missing
        // list with what is still not found.
        if (m_services.dialogs->runAlert(alert) == 0) {
            Dialogs::OpenPanel folderPanel;
            folderPanel.message = QStringLiteral("Folder with the session videos");
            folderPanel.prompt = QStringLiteral("Search Here");
            folderPanel.chooseDirectories = true;
            const QList<QUrl> folders = m_services.dialogs->runOpenPanel(folderPanel);
            if (!folders.isEmpty() && folders.first().isLocalFile())
                found = SessionTransfer::relink(found.session, {folders.first().toLocalFile()});
        }
    }

    // Example: an inner name "Demo Show" becomes "Demo Show Copy", and uniqueName then keeps it
    // clear of the stored names and the store's files.
    QString name = cleanSessionName(found.session.name);
    if (name.isEmpty())
        name = QStringLiteral("Imported Session");
    if (isReservedSessionName(name))
        name += QStringLiteral(" Copy");
    // A file renamed outside the program may hold another name inside: its file still counts.
    name = SessionTransfer::uniqueName(name, m_store->names(), *m_store);
    found.session.name = name;

    const Status saved = m_store->save(found.session);
    if (!saved) {
        setMessage(QStringLiteral("Couldn’t import: ") + saved.error());
        return;
    }
    reloadNames();
    // Loading sets its own "Opened" message, which the import's message then replaces.
    loadSession(name);

    QString text = QStringLiteral("Imported ") + quoted(name);
    if (!found.missing.isEmpty())
        text += QStringLiteral(" · ") + QString::number(found.missing.size()) + QStringLiteral(" video(s) still missing");
    setMessage(text);
}

void PlayerEngine::exportSession()
{
    if (m_sessionName.isEmpty()) {
        setMessage(QStringLiteral("Save the session first (Ctrl+S), then export"));
        setShowSaveAsSheet(true);
        return;
    }
    // A failed save must not export the older file that is still in the store.
    if (!saveOpenSession(m_sessionName))
        return;
    // The session is read back from the store so the exported file is exactly what was just saved.
    const QString name = m_sessionName;
    const Result<Session> stored = m_store->load(name);
    if (!stored) {
        setMessage(QStringLiteral("Couldn’t read the session to export"));
        return;
    }

    Dialogs::SavePanel panel;
    QString suggested = SessionStore::fileName(name);
    // Drops the last five characters, the length of ".json", before adding the exchange extension.
    suggested.chop(int(QStringLiteral(".json").size()));
    panel.suggestedName = suggested + QLatin1Char('.') + QString(SessionTransfer::fileExtension);
    panel.defaultSuffix = QString(SessionTransfer::fileExtension);
    panel.nameFilters = {exchangeFilter()};
    panel.message = QStringLiteral("Export ") + quoted(name)
        + QStringLiteral(" — videos are not included; keep them next to this file or point to them on import.");
    const std::optional<QUrl> chosen = m_services.dialogs->runSavePanel(panel);
    // A cancelled panel or an empty URL exports nothing and sets no message.
    if (!chosen || chosen->isEmpty())
        return;

    // Encoding failure, a non-local destination and a failed write each end in one "Couldn’t
    // export" message.
    const Result<QByteArray> bytes = SessionTransfer::encode(*stored);
    QString failure;
    if (!bytes) {
        failure = bytes.error();
    } else if (!chosen->isLocalFile()) {
        failure = QStringLiteral("Only files on this computer can be written.");
    } else {
        if (const Status written = WholeFile::write(chosen->toLocalFile(), *bytes); !written)
            failure = written.error();
    }
    if (!failure.isEmpty()) {
        setMessage(QStringLiteral("Couldn’t export: ") + failure);
        return;
    }
    setMessage(QStringLiteral("Exported ") + quoted(name) + QStringLiteral(" → ") + chosen->fileName());
}

// ---- The built-in demos -------------------------------------------------------------------

QList<QUrl> PlayerEngine::demoVideoURLs() const
{
    // A demo folder given by the services wins; otherwise DemoFolder::locate finds one.
    const QString folder = m_services.demoDirectory.isEmpty() ? DemoFolder::locate() : m_services.demoDirectory;
    const QDir dir(folder);
    QStringList names;
    // Hidden and system entries are read too, unsorted; NameOrder::sort then fixes the order, so
    // the demo taken first is always the same.
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Unsorted)) {
        if (VideoFileTypes::isVideoName(entry))
            names.append(entry);
    }
    NameOrder::sort(names);
    QList<QUrl> urls;
    for (const QString &name : names)
        urls.append(QUrl::fromLocalFile(dir.absoluteFilePath(name)));
    return urls;
}

void PlayerEngine::addDemoScreen()
{
    QStringList used;
    for (const VideoTrack *track : tracks())
        used.append(track->url().fileName());
    const QList<QUrl> demos = demoVideoURLs();
    // The first demo whose file name no track already uses; used names are compared by file name
    // only.
    const auto next = std::find_if(demos.begin(), demos.end(),
                                   [&used](const QUrl &url) { return !used.contains(url.fileName()); });
    if (next == demos.end()) {
        setMessage(QStringLiteral("All demo screens are in use — add your own video with Ctrl+O"));
        return;
    }
    if (!m_isPlaylist && m_previewMode) {
        // In show preview mode the grid grows to one window per track plus the new one, at most
        // six: two tracks with two windows give three.
        const int wanted = int(std::min<qsizetype>(6, tracks().size() + 1));
        if (m_previewCount < wanted)
            setPreviewCount(wanted);
    }
    addVideos({*next});
}

void PlayerEngine::loadDemo(bool playlist)
{
    // A real named session is saved first; a demo is never saved, and a failed save leaves
    // everything as it was.
    if (!m_sessionName.isEmpty() && !m_isDemo && !saveOpenSession(m_sessionName))
        return;

    const QList<QUrl> demos = demoVideoURLs();
    // The session is cleared before the check, so missing demo videos leave an empty session.
    clearSession(playlist);
    if (demos.isEmpty()) {
        setMessage(QStringLiteral("Demo videos are missing in this copy of the app"));
        return;
    }

    QList<OutputTarget> monitors = nonMainTargets(m_targets);
    if (!playlist && monitors.isEmpty()) {
        // Without a monitor the demo show would show nothing; preview windows stand in.
        m_demoTurnedPreviewOn = true;
        setPreviewMode(true);
        // Read again after the switch, so the preview windows stand in for the monitors.
        monitors = nonMainTargets(m_targets);
    }

    // A playlist takes three videos; a show takes one per monitor but at least three, so two
    // monitors give three videos and the third has no target.
    const qsizetype wanted = playlist ? 3 : std::max<qsizetype>(3, monitors.size());
    const QList<QUrl> taken = demos.mid(0, wanted);
    for (qsizetype i = 0; i < taken.size(); ++i) {
        VideoTrack *track = makeTrack(taken.at(i));
        if (!playlist && i < monitors.size()) {
            track->setTarget(monitors.at(i).key);
            track->setShowTarget(monitors.at(i).key);
        }
        appendTrack(track);
    }

    if (playlist) {
        // The playlist plays on the external monitors, or on this computer's screen when there are
        // none.
        setPlaylistScreens(keysOf(monitors.isEmpty() ? mainTargets(m_targets) : monitors));
    } else {
        QStringList names = LightButtons::defaultNames();
        names[0] = QStringLiteral("Stage ON");
        names[1] = QStringLiteral("Stage OFF");
        names[2] = QStringLiteral("Spot");
        setLightButtons(names);
        // Buttons 1 and 2 share a note: every firing toggles it, so ON and OFF pair up.
        QList<qint64> notes = LightButtons::defaultNotes();
        notes[1] = notes[0];
        setLightNotes(notes);
        // Four cues at times 2, 6, 10 and 15, sorted like loaded cues.
        setCues(sortedByTime({LightCue{QUuid::createUuid(), 2.0, 1}, LightCue{QUuid::createUuid(), 6.0, 3},
                              LightCue{QUuid::createUuid(), 10.0, 3}, LightCue{QUuid::createUuid(), 15.0, 2}}));
    }

    setLoop(true);
    setIsDemo(true);
    setSessionName(playlist ? demoPlaylistName : demoShowName);
    const QString marker = playlist ? EngineSettings::demoPlaylistMarker : EngineSettings::demoShowMarker;
    // The marker, not a session name, is remembered, so switchTab and the next start rebuild the
    // demo instead of looking for it in the store.
    m_services.settings->setValue(lastSessionKey(), marker);
    m_services.settings->setValue(playlist ? EngineSettings::lastPlaylistSession : EngineSettings::lastShowSession,
                                  marker);
    layoutOutputs();
    setMessage(playlist
                   ? QStringLiteral("Demo playlist — click a video or press Next. Save as New to keep your own copy.")
                   : QStringLiteral("Demo show — press Go Live, then Play. 3 videos in sync, light cues on the "
                                    "timeline (Advanced)."));
}
