// The engine's operations on the session's videos: adding them (by panel, drop or launch
// argument), removing and reordering them, and choosing their monitors and the playlist's.
#include "PlayerEngine.h"

#include "Dialogs.h"
#include "ScreenMatcher.h"
#include "SessionLimits.h"
#include "VideoFileTypes.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

QString quoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

bool sameTarget(const std::optional<OutputTarget> &resolved, const OutputTarget &target)
{
    return resolved && resolved->id() == target.id();
}

bool showsAsExtra(const VideoTrack *track, const OutputTarget &target)
{
    const QList<OutputTarget> &extras = track->extraResolved();
    return std::any_of(extras.begin(), extras.end(),
                       [&target](const OutputTarget &extra) { return extra.id() == target.id(); });
}

// Whether the track wants or shows the target in any role.
bool uses(const VideoTrack *track, const OutputTarget &target)
{
    return track->target() == target.key || track->extraTargets().contains(target.key)
        || sameTarget(track->resolved(), target) || showsAsExtra(track, target);
}

// The targets for a video on every monitor, or for every playlist monitor: the external
// monitors (or preview windows); this computer's own screen only when there is nothing else.
QList<OutputTarget> monitorTargets(const QList<OutputTarget> &targets)
{
    QList<OutputTarget> monitors;
    for (const OutputTarget &target : targets) {
        if (!target.isMain)
            monitors.append(target);
    }
    return monitors.isEmpty() ? targets : monitors;
}

QList<ScreenKey> removedFirst(QList<ScreenKey> keys, const ScreenKey &key)
{
    const qsizetype at = keys.indexOf(key);
    if (at >= 0)
        keys.removeAt(at);
    return keys;
}

// The wanted extra key of `track` that the last layout put on `target`, found by matching the
// wanted monitors against the targets exactly as the layout does. The resolved extras do not
// line up with the wanted ones by position: an extra that found no place leaves no entry, and a
// monitor that changed its name or size resolves from a key that is not its own.
std::optional<ScreenKey> extraKeyShownOn(const QList<VideoTrack *> &tracks, const QList<OutputTarget> &targets,
                                         const VideoTrack *track, const OutputTarget &target)
{
    struct Wanted {
        const VideoTrack *owner;
        bool primary;
        ScreenKey key;
    };
    QList<Wanted> wanted;
    for (const VideoTrack *each : tracks) {
        if (each->target())
            wanted.append({each, true, *each->target()});
        for (const ScreenKey &key : each->extraTargets())
            wanted.append({each, false, key});
    }

    QList<qsizetype> savedEntries;
    QList<ScreenKey> saved;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted.at(i).key.index != -1) {
            savedEntries.append(i);
            saved.append(wanted.at(i).key);
        }
    }
    QList<qsizetype> currentTargets;
    QList<ScreenKey> current;
    qsizetype mainTarget = -1;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (targets.at(i).isMain) {
            if (mainTarget < 0)
                mainTarget = i;
        } else {
            currentTargets.append(i);
            current.append(targets.at(i).key);
        }
    }

    QList<std::optional<qsizetype>> placed(wanted.size());
    const QList<std::optional<qsizetype>> matched = ScreenMatcher::match(saved, current);
    for (qsizetype i = 0; i < matched.size(); ++i) {
        if (matched.at(i))
            placed[savedEntries.at(i)] = currentTargets.at(*matched.at(i));
    }
    if (mainTarget >= 0) {
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (wanted.at(i).key.index == -1) {
                placed[i] = mainTarget;
                break;
            }
        }
    }

    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted.at(i).owner == track && !wanted.at(i).primary && placed.at(i)
            && targets.at(*placed.at(i)).id() == target.id())
            return wanted.at(i).key;
    }
    return std::nullopt;
}

} // namespace

bool PlayerEngine::isVideoFile(const QUrl &url)
{
    return VideoFileTypes::isVideoUrl(url);
}

// ---- Adding -------------------------------------------------------------------------------

void PlayerEngine::chooseVideos()
{
    Dialogs::OpenPanel panel;
    panel.message = QStringLiteral("Choose one or more videos");
    panel.prompt = QStringLiteral("Add");
    panel.nameFilters = {QStringLiteral("Videos (") + VideoFileTypes::globPatterns().join(QLatin1Char(' '))
                         + QLatin1Char(')')};
    panel.multipleSelection = true;
    const QList<QUrl> chosen = m_services.dialogs->runOpenPanel(panel);
    if (!chosen.isEmpty())
        addVideos(chosen);
}

void PlayerEngine::addVideos(const QList<QUrl> &urls)
{
    QList<QUrl> videos;
    for (const QUrl &url : urls) {
        // Only local files: a dropped web or remote address is never handed to a player, and a
        // folder is no video whatever its name ends in. A path longer than a session may keep
        // names no file either (the system's own limit is far shorter).
        if (!url.isLocalFile() || !isVideoFile(url) || QFileInfo(url.toLocalFile()).isDir()
            || !SessionLimits::textFits(url.toLocalFile()))
            continue;
        videos.append(url);
    }
    // The videos past the most a session keeps are refused as they come, not later by a save
    // that fails; to a full session nothing happens at all.
    const qsizetype room = std::max<qsizetype>(0, SessionLimits::maxAssignments - tracks().size());
    const bool refusedSome = videos.size() > room;
    if (refusedSome && room == 0) {
        setMessage(SessionLimits::videosFull());
        return;
    }
    videos = videos.mid(0, room);

    stop();
    qsizetype added = 0;
    for (const QUrl &url : std::as_const(videos)) {
        VideoTrack *track = makeTrack(url);
        // The first monitor nobody wants or shows; never this computer's own screen by itself.
        std::optional<ScreenKey> chosen;
        for (const OutputTarget &target : m_targets) {
            if (target.isMain)
                continue;
            const bool taken = std::any_of(tracks().begin(), tracks().end(),
                                           [&target](const VideoTrack *other) { return uses(other, target); });
            if (!taken) {
                chosen = target.key;
                break;
            }
        }
        track->setTarget(chosen);
        track->setShowTarget(chosen);
        appendTrack(track);
        ++added;
    }
    layoutOutputs();

    if (added == 0) {
        setMessage(QStringLiteral("These are not video files"));
        return;
    }
    const auto withoutMonitor = std::count_if(tracks().begin(), tracks().end(),
                                              [](const VideoTrack *track) { return !track->target(); });
    QString text = QStringLiteral("Added ") + QString::number(added)
        + (added == 1 ? QStringLiteral(" video") : QStringLiteral(" videos"));
    if (withoutMonitor > 0)
        text += QStringLiteral(" · ") + QString::number(withoutMonitor) + QStringLiteral(" without a monitor");
    if (refusedSome)
        text += QStringLiteral(" · ") + SessionLimits::videosFull();
    setMessage(text);
}

// ---- Monitors of a video ------------------------------------------------------------------

VideoTrack *PlayerEngine::track(const OutputTarget &on) const
{
    for (VideoTrack *each : tracks()) {
        if (sameTarget(each->resolved(), on))
            return each;
    }
    for (VideoTrack *each : tracks()) {
        if (showsAsExtra(each, on))
            return each;
    }
    return nullptr;
}

void PlayerEngine::assign(VideoTrack *track, const std::optional<OutputTarget> &target)
{
    if (!track)
        return;
    if (target) {
        freeScreen(*target, track);
        QList<ScreenKey> extras = track->extraTargets();
        extras.removeAll(target->key);
        track->setExtraTargets(extras);
        track->setTarget(target->key);
        setMessage(track->fileName() + QStringLiteral(" → ") + target->shortTitle);
    } else {
        track->setTarget(std::nullopt);
        track->setExtraTargets({});
        setMessage(track->fileName() + QStringLiteral(" — not shown"));
    }
    layoutOutputs();
}

void PlayerEngine::freeScreen(const OutputTarget &target, VideoTrack *except)
{
    for (VideoTrack *other : tracks()) {
        if (other == except)
            continue;
        QList<ScreenKey> extras = other->extraTargets();
        extras.removeAll(target.key);
        if (other->target() == target.key || sameTarget(other->resolved(), target)) {
            // Its first remaining extra moves up, so the video stays on screen where it can.
            other->setTarget(extras.isEmpty() ? std::nullopt : std::optional<ScreenKey>(extras.takeFirst()));
        }
        other->setExtraTargets(extras);
    }
}

void PlayerEngine::showOnAllScreens(VideoTrack *track)
{
    if (!track)
        return;
    if (m_targets.isEmpty()) {
        setMessage(QStringLiteral("No monitors connected"));
        return;
    }
    for (VideoTrack *other : tracks()) {
        if (other == track)
            continue;
        other->setTarget(std::nullopt);
        other->setExtraTargets({});
    }
    const QList<OutputTarget> monitors = monitorTargets(m_targets);
    qsizetype main = 0;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (sameTarget(track->resolved(), monitors.at(i))) {
            main = i;
            break;
        }
    }
    QList<ScreenKey> extras;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (i != main)
            extras.append(monitors.at(i).key);
    }
    track->setTarget(monitors.at(main).key);
    track->setExtraTargets(extras);
    setMessage(track->fileName() + QStringLiteral(" → all ") + QString::number(monitors.size())
               + (monitors.size() == 1 ? QStringLiteral(" monitor") : QStringLiteral(" monitors")));
    layoutOutputs();
}

void PlayerEngine::toggleExtraScreen(VideoTrack *track, const OutputTarget &target)
{
    if (!track)
        return;
    // The main monitor is chosen with assign(), never toggled.
    if (sameTarget(track->resolved(), target) || track->target() == target.key)
        return;

    const QString removed = track->fileName() + QStringLiteral(" removed from ") + target.shortTitle;
    const qsizetype shownAt = [&] {
        const QList<OutputTarget> &extras = track->extraResolved();
        for (qsizetype i = 0; i < extras.size(); ++i) {
            if (extras.at(i).id() == target.id())
                return i;
        }
        return qsizetype(-1);
    }();

    if (shownAt >= 0) {
        // Remove the wanted key that this window came from, which is not always the clicked
        // monitor's own key nor the wanted extra at the same position.
        QList<ScreenKey> extras = track->extraTargets();
        if (const std::optional<ScreenKey> source = extraKeyShownOn(tracks(), m_targets, track, target)) {
            extras = removedFirst(extras, *source);
        } else if (extras.contains(target.key)) {
            extras = removedFirst(extras, target.key);
        } else if (shownAt < extras.size()) {
            extras.removeAt(shownAt);
        }
        track->setExtraTargets(extras);
        setMessage(removed);
    } else if (track->extraTargets().contains(target.key)) {
        track->setExtraTargets(removedFirst(track->extraTargets(), target.key));
        setMessage(removed);
    } else {
        freeScreen(target, track);
        if (track->target()) {
            QList<ScreenKey> extras = track->extraTargets();
            extras.append(target.key);
            track->setExtraTargets(extras);
        } else {
            track->setTarget(target.key);
        }
        setMessage(track->fileName() + QStringLiteral(" → also on ") + target.shortTitle);
    }
    layoutOutputs();
}

// ---- Removing and ordering ----------------------------------------------------------------

void PlayerEngine::confirmRemove(VideoTrack *track)
{
    if (!track)
        return;
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Remove ") + quoted(track->fileName()) + QStringLiteral("?");
    alert.informativeText = QStringLiteral("The video file stays on the disk — it is only removed from this session.");
    alert.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    // The alert runs its own event loop: the remote may load another session meanwhile, which
    // frees this track. Only a track that is still listed is removed.
    const QPointer<VideoTrack> held(track);
    if (m_services.dialogs->runAlert(alert) == 0 && held && m_trackModel->indexOf(held.data()) >= 0)
        removeTrack(held.data());
}

void PlayerEngine::removeTrack(VideoTrack *track)
{
    if (!track)
        return;
    stop();
    VideoTrack *current = currentPlaylistTrack();
    track->teardown();
    for (qsizetype at = m_trackModel->indexOf(track); at >= 0; at = m_trackModel->indexOf(track))
        removeTrackAt(int(at));
    // The current item stays current by identity; when it was the one removed, the next video
    // moves into its place (the layout's clamp handles the end of the list).
    if (current && current != track)
        setPlaylistIndex(m_trackModel->indexOf(current));
    layoutOutputs();
}

void PlayerEngine::moveTrack(const QString &id, VideoTrack *onto)
{
    const QList<VideoTrack *> &list = tracks();
    const auto dragged = std::find_if(list.begin(), list.end(),
                                      [&id](const VideoTrack *track) { return track->idText() == id; });
    if (dragged == list.end())
        return;
    const int from = int(dragged - list.begin());
    const int to = m_trackModel->indexOf(onto);
    if (to < 0 || from == to)
        return;
    VideoTrack *moved = *dragged;
    VideoTrack *current = currentPlaylistTrack();
    moveTrackRow(from, to);
    if (current)
        setPlaylistIndex(m_trackModel->indexOf(current));
    setMessage(QStringLiteral("Moved ") + quoted(moved->fileName()) + QStringLiteral(" to place ")
               + QString::number(to + 1));
}

void PlayerEngine::moveTrack(VideoTrack *track, int by)
{
    const int i = m_trackModel->indexOf(track);
    if (i < 0)
        return;
    const qint64 j = qint64(i) + by;
    if (j < 0 || j >= tracks().size())
        return;
    VideoTrack *current = currentPlaylistTrack();
    // A swap of the two places, as two moves of the list model.
    const int other = int(j);
    moveTrackRow(i, other);
    if (other > i + 1)
        moveTrackRow(other - 1, i);
    else if (other < i - 1)
        moveTrackRow(other + 1, i);
    if (current)
        setPlaylistIndex(m_trackModel->indexOf(current));
}

// ---- Monitors of the playlist -------------------------------------------------------------

void PlayerEngine::togglePlaylistScreen(const OutputTarget &target)
{
    setPlaylistScreens(m_playlistScreens.contains(target.key) ? removedFirst(m_playlistScreens, target.key)
                                                              : m_playlistScreens + QList<ScreenKey>{target.key});
    layoutOutputs();
}

void PlayerEngine::setAllPlaylistScreens()
{
    QList<ScreenKey> keys;
    for (const OutputTarget &target : monitorTargets(m_targets))
        keys.append(target.key);
    setPlaylistScreens(keys);
    layoutOutputs();
}
