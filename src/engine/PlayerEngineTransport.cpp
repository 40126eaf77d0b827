// The engine's transport: play, pause, stop and seek, the synchronised start of the shown
// players, the master clock, the end of items, playlist takes and the synchronisation report.
#include "PlayerEngine.h"

#include "Clock.h"
#include "Filmstrip.h"
#include "MediaPlayer.h"
#include "OutputDisplay.h"
#include "SyncStart.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Play starts from 0 when the playhead is this close to the end.
constexpr double restartThreshold = 0.1;
// The common instant lies this far ahead of the clock when the last preroll reported.
constexpr qint64 startLeadNs = 100'000'000;
// A start whose seeks and prerolls have not all reported this long after its last player opened
// goes ahead without the late players, which are started by a plain play. Opening has a limit of
// its own, the player's: one that has not opened within it says it is stalled and is late too,
// unless no player is ready: then the start waits on, saying so, rather than play nothing.
constexpr double startTimeLimit = 5.0;
// Cues exactly at the new position still fire once playing resumes.
constexpr double watermarkMargin = 0.001;
constexpr double dipLimit = 1.5;
// previousItem() further into the item than this restarts the item instead.
constexpr double previousItemThreshold = 3.0;

QString seconds3(double value)
{
    return QString::number(value, 'f', 3);
}

// A player that can take part in a show: one that has not failed (it may still be opening).
bool playable(const MediaPlayer *player)
{
    return player && player->status() != MediaPlayer::Status::failed;
}

} // namespace

// ---- Play, pause, stop, seek --------------------------------------------------------------

void PlayerEngine::play()
{
    if (m_busy)
        return;
    double from = m_currentTime;
    if (m_duration > 0 && m_currentTime >= m_duration - restartThreshold)
        from = 0;
    startSynced(from);
}

void PlayerEngine::pause()
{
    voidPendingStart();
    for (VideoTrack *track : tracks()) {
        if (MediaPlayer *player = track->player())
            player->pause();
    }
    setIsPlaying(false);
}

void PlayerEngine::togglePlay()
{
    if (m_isPlaying)
        pause();
    else
        play();
}

void PlayerEngine::stop()
{
    pause();
    for (VideoTrack *track : tracks()) {
        if (MediaPlayer *player = track->player())
            player->seekTo(0);
    }
    setCurrentTime(0);
}

void PlayerEngine::seekTo(double seconds)
{
    if (m_busy)
        return;
    double t = seconds;
    if (!std::isfinite(t))
        t = 0;
    else if (m_duration > 0 && std::isfinite(m_duration))
        t = std::clamp(t, 0.0, m_duration);
    else if (t < 0 || noShownVideoCanPlay())
        t = 0; // a show of which nothing can play has no length: it stands at its start
    setCurrentTime(t);
    if (m_isPlaying) {
        startSynced(t);
        return;
    }
    for (VideoTrack *track : tracks()) {
        if (MediaPlayer *player = track->player())
            player->seekTo(SyncStart::cappedTarget(*player, t));
    }
    m_lastCueCheck = t + m_lightOffsetMs / 1000.0 - watermarkMargin;
}

// ---- Synchronised start -------------------------------------------------------------------

QList<VideoTrack *> PlayerEngine::windowedTracks() const
{
    QList<VideoTrack *> windowed;
    for (VideoTrack *track : tracks()) {
        if (track->display())
            windowed.append(track);
    }
    return windowed;
}

QList<VideoTrack *> PlayerEngine::shownTracks() const
{
    QList<VideoTrack *> shown = windowedTracks();
    shown.removeIf([](const VideoTrack *track) { return !track->player(); });
    return shown;
}

bool PlayerEngine::noShownVideoCanPlay() const
{
    const QList<VideoTrack *> windowed = windowedTracks();
    return !windowed.isEmpty()
        && std::none_of(windowed.begin(), windowed.end(), [](const VideoTrack *track) { return playable(track->player()); });
}

bool PlayerEngine::isShownPlayer(const MediaPlayer *player) const
{
    if (!player)
        return false;
    const QList<VideoTrack *> shown = shownTracks();
    return std::any_of(shown.begin(), shown.end(), [player](const VideoTrack *track) { return track->player() == player; });
}

void PlayerEngine::voidPendingStart()
{
    if (!m_pendingStart)
        return;
    ++m_startGeneration;
    m_pendingStart.reset();
    cancelLater(std::exchange(m_startTimeLimit, 0));
    m_busy = false;
    tellStartWait();
}

void PlayerEngine::startSynced(double from)
{
    QList<MediaPlayer *> players;
    for (VideoTrack *track : shownTracks())
        players.append(track->player());
    if (players.isEmpty()) {
        // A playlist item whose file is missing is shown (its windows stand black) but has no
        // player: it is an item that cannot play.
        VideoTrack *item = m_isPlaylist ? currentPlaylistTrack() : nullptr;
        if (item && item->display() && !item->player()) {
            playlistItemCannotPlay(QStringLiteral("“") + item->fileName() + QStringLiteral("” can’t be found"));
            return;
        }
        // So are a show's videos whose files are missing.
        if (!m_isPlaylist && noShownVideoCanPlay()) {
            shownVideosCannotPlay();
            return;
        }
        setMessage(tracks().isEmpty() ? QStringLiteral("Add videos first") : QStringLiteral("Assign videos to monitors"));
        return;
    }
    if (std::none_of(players.begin(), players.end(), playable)) {
        shownVideosCannotPlay();
        return;
    }

    voidPendingStart();
    const quint64 generation = ++m_startGeneration;
    m_busy = true;
    m_originPlayer = nullptr;
    scheduleCues(); // the players stop to be sought: no cue leaves until they run again
    m_pendingStart = std::make_shared<SyncStart>(players, from);
    // Players still opening (a start asked right after the launch or after opening a session)
    // are waited for until they open or pass their own open limit: they start with the others at
    // the one instant. The time limit covers the steps after that.
    const std::shared_ptr<SyncStart> start = m_pendingStart;
    start->begin(
        [self = QPointer(this), generation] {
            if (self)
                self->startPlayerOpened(generation);
        },
        [self = QPointer(this), generation] {
            if (self)
                self->launchStart(generation);
        });
    if (!start->opening())
        limitStartTime(generation);
    tellStartWait();
}

void PlayerEngine::startPlayerOpened(quint64 generation)
{
    if (generation != m_startGeneration || !m_pendingStart)
        return;
    tellStartWait();
    if (!m_pendingStart->opening())
        limitStartTime(generation);
}

void PlayerEngine::tellStartWait()
{
    // Nothing shows while a start waits for players to open: the line says what it waits for,
    // and stays until the start sets the players running (the seeks and prerolls after the last
    // opening take seconds on a busy machine) or is voided. Then it goes back to what it said
    // before, or to a report made meanwhile (a take's, a save's); a start that never waited
    // leaves it alone.
    const int opening = m_pendingStart ? m_pendingStart->openingCount() : 0;
    const bool showing = !m_startWaitLine.isEmpty() && m_message == m_startWaitLine;
    if (opening == 0 && m_pendingStart)
        return;
    if (opening == 0) {
        m_startWaitLine.clear();
        const QString before = std::exchange(m_lineBeforeStartWait, {});
        if (showing)
            setMessage(before);
        return;
    }
    if (!showing)
        m_lineBeforeStartWait = m_message;
    m_startWaitLine = opening == 1 ? QStringLiteral("Starting when 1 video has opened")
                                   : QStringLiteral("Starting when %1 videos have opened").arg(opening);
    setMessage(m_startWaitLine);
}

void PlayerEngine::limitStartTime(quint64 generation)
{
    if (generation != m_startGeneration || !m_pendingStart || m_startTimeLimit != 0)
        return;
    m_startTimeLimit = later(startTimeLimit, [this, generation] {
        if (generation != m_startGeneration)
            return;
        m_startTimeLimit = 0;
        launchStart(generation);
    });
}

void PlayerEngine::launchStart(quint64 generation)
{
    if (generation != m_startGeneration || !m_pendingStart)
        return;
    const std::shared_ptr<SyncStart> start = std::exchange(m_pendingStart, nullptr);
    cancelLater(std::exchange(m_startTimeLimit, 0));
    m_busy = false;
    tellStartWait();

    // Tracks may have lost their windows or gone since the start was asked for; only the
    // players that are still shown are started.
    QList<SyncStart::Launch> launches = start->launches();
    launches.erase(std::remove_if(launches.begin(), launches.end(),
                                  [this](const SyncStart::Launch &launch) { return !isShownPlayer(launch.player); }),
                   launches.end());
    if (launches.isEmpty())
        return;
    // Every player that opened late failed: nothing would play.
    if (std::none_of(launches.begin(), launches.end(),
                     [](const SyncStart::Launch &launch) { return playable(launch.player); })) {
        shownVideosCannotPlay();
        return;
    }

    const auto synced = std::find_if(launches.begin(), launches.end(),
                                     [](const SyncStart::Launch &launch) { return launch.atInstant; });
    const qint64 instant = synced != launches.end() ? synced->player->clockNow() + startLeadNs : 0;
    for (const SyncStart::Launch &launch : std::as_const(launches)) {
        if (launch.atInstant)
            launch.player->startAt(instant);
        else
            launch.player->play();
    }

    const double from = start->from();
    // The master shows its sought position at the common instant; the cues follow from there.
    MediaPlayer *masterPlayer = master();
    const auto masterLaunch = std::find_if(launches.begin(), launches.end(),
                                           [masterPlayer](const SyncStart::Launch &launch) { return launch.player == masterPlayer; });
    if (masterLaunch != launches.end() && masterLaunch->atInstant) {
        m_originPlayer = masterPlayer;
        m_originNs = instant - qint64(std::llround(SyncStart::cappedTarget(*masterPlayer, from) * 1e9));
    }
    setCurrentTime(withinShow(from));
    m_lastCueCheck = from + m_lightOffsetMs / 1000.0 - watermarkMargin;
    setIsPlaying(true);
    scheduleCues();
}

// ---- Master, duration, end of items -------------------------------------------------------

VideoTrack *PlayerEngine::masterTrack() const
{
    VideoTrack *longest = nullptr;
    for (VideoTrack *track : tracks()) {
        if (!track->display() || !playable(track->player()))
            continue;
        if (!longest || track->duration() > longest->duration())
            longest = track;
    }
    return longest;
}

MediaPlayer *PlayerEngine::master() const
{
    VideoTrack *track = masterTrack();
    return track ? track->player() : nullptr;
}

double PlayerEngine::withinShow(double seconds) const
{
    return m_duration > 0 ? std::min(seconds, m_duration) : seconds;
}

void PlayerEngine::recomputeDuration()
{
    double longest = 0;
    for (VideoTrack *track : shownTracks())
        longest = std::max(longest, track->duration());
    setDuration(longest);
    scheduleCues();
    updateFilmstrip();
}

void PlayerEngine::itemEnded(MediaPlayer *player)
{
    MediaPlayer *lead = master();
    if (!player || !lead)
        return;
    // An end reported while a start is moving the players belongs to the position they left.
    if (m_busy)
        return;
    if (m_isPlaylist) {
        if (player != lead)
            return;
        const int count = int(tracks().size());
        if (m_autoAdvance && m_playlistIndex < count - 1)
            playItem(m_playlistIndex + 1, true);
        else if (m_loop && count > 0)
            playItem(0, true);
        else
            stopAtEnd();
        return;
    }
    // The end of a shorter video leaves the show playing. Once the master has ended, the show
    // ends with the last video that plays on past its stated length (an estimate: it takes the
    // time it ends at as its length, and with it the lead).
    if (player != lead) {
        if (lead->isPlaying() || !m_isPlaying) {
            showLastFrameIfBehind(player);
            return;
        }
    }
    const QList<VideoTrack *> shown = shownTracks();
    if (std::any_of(shown.begin(), shown.end(), [this, player](const VideoTrack *track) {
            return track->player() != player && playsOnPastItsLength(track->player());
        }))
        return;
    if (m_loop) {
        setCurrentTime(0);
        startSynced(0);
    } else {
        for (VideoTrack *track : shown)
            showLastFrameIfBehind(track->player());
        stopAtEnd();
    }
}

bool PlayerEngine::playsOnPastItsLength(const MediaPlayer *player) const
{
    return playable(player) && player->isPlaying() && player->duration() > 0
        && player->shownTime() >= player->duration() - MediaPlayer::endMargin;
}

// A player that fell behind shows the last frame it managed to draw: once the show's clock has
// passed its end, every frame it has left is late and none is drawn. At its end, and at the
// show's, it is brought to its last frame, as the others stand.
void PlayerEngine::showLastFrameIfBehind(MediaPlayer *player)
{
    if (!playable(player))
        return;
    const double end = player->duration() > 0 ? std::min(player->duration(), m_duration) : m_duration;
    if (player->shownTime() >= end - MediaPlayer::endMargin)
        return;
    player->pause();
    player->seekTo(SyncStart::cappedTarget(*player, end));
}

void PlayerEngine::stopAtEnd()
{
    // Each player has paused itself at the end of its item.
    setIsPlaying(false);
    setCurrentTime(m_duration);
}

// ---- Failed videos ------------------------------------------------------------------------

void PlayerEngine::shownVideoFailed(VideoTrack *track)
{
    // A start under way learns of it from its own completions and decides at its instant.
    if (!m_isPlaying || m_busy || !track->display())
        return;
    const QList<VideoTrack *> shown = shownTracks();
    if (std::none_of(shown.begin(), shown.end(), [](const VideoTrack *other) { return playable(other->player()); })) {
        shownVideosCannotPlay();
        return;
    }
    // The lead passed to the longest of the others. When that one has already reached its end
    // (ignored then, as the end of a shorter video), the show has reached its end now.
    if (MediaPlayer *lead = master(); lead && !lead->isPlaying())
        itemEnded(lead);
}

void PlayerEngine::shownVideosCannotPlay()
{
    // Every video with a window counts, also one whose file is missing (it has no player).
    const QList<VideoTrack *> shown = windowedTracks();
    const QString why = shown.size() == 1
        ? QStringLiteral("“") + shown.first()->fileName()
            + (shown.first()->player() ? QStringLiteral("” can’t be played") : QStringLiteral("” can’t be found"))
        : QStringLiteral("None of the shown videos can be played");
    if (m_isPlaylist) {
        playlistItemCannotPlay(why);
        return;
    }
    pause();
    // A show of which nothing plays has no length: it stands at its start.
    setCurrentTime(0);
    setMessage(why);
}

void PlayerEngine::playlistItemCannotPlay(const QString &why)
{
    pause();
    // Once the take that started the item has told what it took. A newer take, or one whose
    // dip is under way (asked while the item played), goes first.
    QMetaObject::invokeMethod(this, [this, why, take = m_takeGeneration] {
        if (take == m_takeGeneration && m_isPlaylist && !m_curtainsDipped)
            playlistItemFailed(why);
    }, Qt::QueuedConnection);
}

void PlayerEngine::playlistItemFailed(const QString &why)
{
    const int count = int(tracks().size());
    if (VideoTrack *item = currentPlaylistTrack())
        m_failedItems.insert(item->id());
    // As the end of the item would go on.
    int next = -1;
    if (m_autoAdvance && m_playlistIndex < count - 1)
        next = m_playlistIndex + 1;
    else if (m_loop && count > 0)
        next = 0;
    if (next >= 0 && m_failedItems.contains(tracks().at(next)->id()))
        next = -1; // round again to an item that failed: it would fail again
    if (next < 0) {
        const auto failed = [this](const VideoTrack *item) { return m_failedItems.contains(item->id()); };
        const bool noneCanPlay = count > 1 && std::all_of(tracks().begin(), tracks().end(), failed);
        setMessage(noneCanPlay ? QStringLiteral("None of the playlist’s videos can be played") : why);
        // The failed item has no length: its end is its start.
        setIsPlaying(false);
        setCurrentTime(0);
        return;
    }
    setMessage(why);
    m_failedItemNotice = why;
    m_takingAfterFailure = true;
    playItem(next, true);
    m_takingAfterFailure = false;
}

// ---- Playlist -----------------------------------------------------------------------------

VideoTrack *PlayerEngine::currentPlaylistTrack() const
{
    return m_trackModel->at(m_playlistIndex);
}

void PlayerEngine::nextItem()
{
    if (!m_isPlaylist)
        return;
    const bool autoplay = m_isPlaying || m_screensLive;
    if (m_playlistIndex < tracks().size() - 1)
        playItem(m_playlistIndex + 1, autoplay);
    else if (m_loop)
        playItem(0, autoplay);
}

void PlayerEngine::previousItem()
{
    if (!m_isPlaylist)
        return;
    if (m_currentTime > previousItemThreshold)
        seekTo(0);
    else if (m_playlistIndex >= 1)
        playItem(m_playlistIndex - 1, m_isPlaying);
}

void PlayerEngine::playItem(int index, bool autoplay)
{
    if (!m_isPlaylist || index < 0 || index >= tracks().size())
        return;
    // A take by hand, or after an item that played to its end, begins a new round.
    if (!m_takingAfterFailure) {
        m_failedItems.clear();
        m_failedItemNotice.clear();
    }
    VideoTrack *old = currentPlaylistTrack();
    // An item that failed was asked to play (by a start, or while it played): the take after it
    // dips as the take after its end would, though the failure has paused the players.
    const bool playing = m_isPlaying || m_takingAfterFailure;
    double fade = m_screensLive && playing ? std::min(m_fadeSeconds, dipLimit) : 0;
    if (!(fade > 0))
        fade = 0;
    const quint64 take = ++m_takeGeneration;
    if (fade > 0 && old && !m_blackout) {
        for (OutputDisplay *window : old->displays())
            window->setBlackout(true, fade / 2);
        m_curtainsDipped = true;
        later(fade / 2, [this, take, index, old = QPointer(old), autoplay, fade] {
            if (take == m_takeGeneration)
                switchItem(index, old, autoplay, fade);
        });
        return;
    }
    switchItem(index, old, autoplay, fade);
}

void PlayerEngine::switchItem(int index, QPointer<VideoTrack> old, bool autoplay, double fade)
{
    const bool raise = !m_blackout && (fade > 0 || m_curtainsDipped);
    m_curtainsDipped = false;
    const QString failedBefore = std::exchange(m_failedItemNotice, {});
    // The list may have changed during the dip; a vanished item is not taken, and the curtains
    // the dip lowered come up again.
    if (!m_isPlaylist || index < 0 || index >= tracks().size()) {
        if (raise) {
            for (VideoTrack *track : tracks())
                for (OutputDisplay *window : track->displays())
                    window->setBlackout(false, fade / 2);
        }
        return;
    }

    pause();
    setPlaylistIndex(index);
    VideoTrack *next = tracks().at(index);
    if (old && old != next) {
        old->handOver(next);
        emit outputsChanged();
    }
    applyPlaylistAssignments();
    if (MediaPlayer *player = next->player())
        player->seekTo(0);
    setCurrentTime(0);
    setFilmstripTrackID(std::nullopt);
    recomputeDuration();
    if (autoplay)
        startSynced(0);
    const QString taken =
        QStringLiteral("\u25B6\uFE0E %1/%2 \u00B7 %3").arg(index + 1).arg(tracks().size()).arg(next->fileName());
    setMessage(failedBefore.isEmpty() ? taken : failedBefore + QStringLiteral(" \u00B7 ") + taken);
    tellStartWait(); // the take's start may wait for its item to open
    if (raise) {
        for (OutputDisplay *window : next->displays())
            window->setBlackout(false, fade / 2);
    }
}

void PlayerEngine::applyPlaylistAssignments()
{
    const int count = int(tracks().size());
    if (m_playlistIndex >= count)
        setPlaylistIndex(std::max(count - 1, 0));
    keepPlaylistItemsReady();
    for (int k = 0; k < count; ++k) {
        VideoTrack *track = tracks().at(k);
        if (k == m_playlistIndex && !m_playlistScreens.isEmpty()) {
            track->setTarget(m_playlistScreens.first());
            track->setExtraTargets(m_playlistScreens.mid(1));
        } else {
            track->setTarget(std::nullopt);
            track->setExtraTargets({});
        }
    }
}

void PlayerEngine::keepPlaylistItemsReady()
{
    // The item a take would start next stays ready, like the current one.
    const int count = int(tracks().size());
    const int next = m_playlistIndex + 1 < count ? m_playlistIndex + 1 : (m_loop ? 0 : -1);
    for (int k = 0; k < count; ++k)
        tracks().at(k)->setKeptReady(m_isPlaylist && (k == m_playlistIndex || k == next));
}

// ---- Thumbnails and the report ------------------------------------------------------------

VideoTrack *PlayerEngine::filmstripTrack() const
{
    if (m_filmstripTrackID) {
        for (VideoTrack *track : shownTracks()) {
            if (track->id() == *m_filmstripTrackID)
                return track;
        }
    }
    return masterTrack();
}

void PlayerEngine::updateFilmstrip()
{
    VideoTrack *track = filmstripTrack();
    if (Filmstrip *strip = filmstrip())
        strip->load(track ? track->url() : QUrl(), track ? track->duration() : 0);
    emit filmstripTrackChanged();
}

QString PlayerEngine::syncReport() const
{
    QStringList lines;
    lines.append(QStringLiteral("playing=%1 currentTime=%2 duration=%3")
                     .arg(m_isPlaying ? QStringLiteral("true") : QStringLiteral("false"), seconds3(m_currentTime),
                          seconds3(m_duration)));
    // A player that does not run (failed, at the end of a shorter video, paused) stands where it
    // stopped: it is listed, but the spread is of the players that play; with none, it is 0.
    QList<double> times;
    for (VideoTrack *track : shownTracks()) {
        MediaPlayer *player = track->player();
        const double time = player->currentTime();
        if (playable(player) && player->isPlaying())
            times.append(time);
        const QString title = track->resolved() ? track->resolved()->shortTitle : QStringLiteral("?");
        lines.append(title + QLatin1Char('\t') + track->fileName() + QLatin1Char('\t') + seconds3(time)
                     + QStringLiteral("\trate=") + (player->isPlaying() ? QStringLiteral("1.0") : QStringLiteral("0.0")));
    }
    if (lines.size() > 1) {
        double spread = 0;
        if (!times.isEmpty()) {
            const auto [low, high] = std::minmax_element(times.begin(), times.end());
            spread = *high - *low;
        }
        lines.append(QStringLiteral("spread_ms=") + QString::number(spread * 1000.0, 'f', 1));
    }
    return lines.join(QLatin1Char('\n'));
}
