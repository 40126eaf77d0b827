// The engine's output targets, the window layout, going live and releasing, reacting to
// changes of the connected screens, and the monitor badges.
#include "PlayerEngine.h"

#include "BadgePresenter.h"
#include "Clock.h"
#include "MediaPlayer.h"
#include "OutputDisplay.h"
#include "ScreenMatcher.h"
#include "ScreenSaverInhibitor.h"

#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// A burst of screen notifications ends in one rebuild this long after the last one.
constexpr double screenChangeDebounce = 0.7;
// How long identifyScreens keeps its badges: the scheduled closure clears them after these
// seconds.
constexpr double badgeSeconds = 3.0;

// The preview grid: three windows to a row below the top of this computer's visible area.
constexpr int previewWidth = 384;
constexpr int previewHeight = 216;
constexpr int previewColumns = 3;
constexpr int previewLeft = 20;
constexpr int previewTop = 40;
constexpr int previewColumnStep = 404; // 20 between windows
constexpr int previewRowStep = 266;    // 50 between rows: room for the title bar
// The size written into each preview window's key, whatever the window's own 384×216 frame; it is
// not used for the window's geometry.
constexpr int previewKeyWidth = 1920;
constexpr int previewKeyHeight = 1080;
// refreshTargets clamps m_previewCount to 1…this many windows before building the grid.
constexpr int maxPreviewCount = 6;
// Where the preview grid goes when no screen is connected at all.
const QRect fallbackPreviewArea(0, 0, 1440, 900);

// Builds preview window i at its grid cell: for i = 4 the column is 4 % 3 = 1 and the row 4 / 3 =
// 1, so the frame starts at area.left + 20 + 404 and area.top + 40 + 266. Its key uses display 0,
// the title "Window 5" and index i, so the matcher tells windows apart by index.
OutputTarget previewTarget(int i, const QRect &area)
{
    OutputTarget target;
    const QString name = QStringLiteral("Window ") + QString::number(i + 1);
    target.key = ScreenKey{0, name, previewKeyWidth, previewKeyHeight, i};
    target.shortTitle = name;
    target.detail = QStringLiteral("Preview window");
    target.frame = QRect(area.left() + previewLeft + previewColumnStep * (i % previewColumns),
                         area.top() + previewTop + previewRowStep * (i / previewColumns), previewWidth, previewHeight);
    target.isPreview = true;
    return target;
}

// Titles count from 2 because index 0 is the first screen after this computer's, so key.index 0
// reads "Screen 2"; the detail joins the screen's name with the key's pixel size.
OutputTarget externalTarget(const ScreenInfo &screen, const ScreenKey &key)
{
    OutputTarget target;
    target.key = key;
    target.shortTitle = QStringLiteral("Screen ") + QString::number(key.index + 2);
    target.detail = key.name + QStringLiteral(" · ") + QString::number(key.width) + QStringLiteral("×")
        + QString::number(key.height);
    target.frame = screen.frame;
    return target;
}

// Index -1 marks this computer's own screen; layoutOutputs keeps such keys out of the matcher and
// places them by hand.
OutputTarget mainTarget(const ScreenInfo &screen)
{
    OutputTarget target;
    target.key = ScreenKey{screen.displayNumber, screen.name, screen.pixelSize.width(), screen.pixelSize.height(), -1};
    target.shortTitle = QStringLiteral("This Computer");
    target.detail = QStringLiteral("Full screen on this computer · Esc to return");
    target.frame = screen.frame;
    target.isMain = true;
    return target;
}

// Counts every target that is not this computer's screen; in preview mode these are the preview
// windows.
int externalCount(const QList<OutputTarget> &targets)
{
    return int(std::count_if(targets.begin(), targets.end(), [](const OutputTarget &t) { return !t.isMain; }));
}

// One wanted monitor of one track: its primary target first, then its extras.
struct Wanted {
    // The track that wants the monitor; primary tells whether it becomes the track's display or
    // one of its extras.
    VideoTrack *track;
    bool primary;
    ScreenKey key;
};

} // namespace

// ---- Targets ------------------------------------------------------------------------------

QList<std::pair<ScreenInfo, ScreenKey>> PlayerEngine::outputScreens() const
{
    // The first listed screen is treated as this computer's and skipped; the rest get indexes from
    // 0 (p − 1), the numbering that externalTarget turns into titles.
    const QList<ScreenInfo> screens = screenList();
    QList<std::pair<ScreenInfo, ScreenKey>> external;
    for (qsizetype p = 1; p < screens.size(); ++p) {
        const ScreenInfo &screen = screens.at(p);
        external.append({screen, ScreenKey{screen.displayNumber, screen.name, screen.pixelSize.width(),
                                           screen.pixelSize.height(), p - 1}});
    }
    return external;
}

// Rebuilds m_targets: preview windows or external screens first, then this computer's screen last,
// and only when at least one screen exists.
void PlayerEngine::refreshTargets()
{
    const QList<ScreenInfo> screens = screenList();
    QList<OutputTarget> list;
    if (m_previewMode) {
        // With no screen at all the grid is laid out in the fixed fallback area.
        const QRect area = screens.isEmpty() ? fallbackPreviewArea : screens.first().visibleFrame;
        const int count = std::clamp(m_previewCount, 1, maxPreviewCount);
        for (int i = 0; i < count; ++i)
            list.append(previewTarget(i, area));
    } else {
        for (const auto &[screen, key] : outputScreens())
            list.append(externalTarget(screen, key));
    }
    if (!screens.isEmpty())
        list.append(mainTarget(screens.first()));
    setTargets(list);
}

// ---- Layout -------------------------------------------------------------------------------

void PlayerEngine::layoutOutputs()
{
    // Pausing also voids a synchronised start still waiting for its players.
    pause();
    // Runs before the wanted list below is built from each track's target and extras.
    if (m_isPlaylist)
        applyPlaylistAssignments();

    // Every track loses its windows and resolved places first, so a track whose targets match
    // nothing ends with no display at all.
    for (VideoTrack *track : tracks()) {
        track->closeDisplay();
        track->attachExtras({});
        track->setResolved(std::nullopt);
        track->setExtraResolved({});
    }

    // Entries follow track order, each track's primary before its extras; placed[i] will hold the
    // index into m_targets for wanted[i], or stay empty.
    QList<Wanted> wanted;
    for (VideoTrack *track : tracks()) {
        if (track->target())
            wanted.append({track, true, *track->target()});
        for (const ScreenKey &key : track->extraTargets())
            wanted.append({track, false, key});
    }
    QList<std::optional<qsizetype>> placed(wanted.size());

    // Monitors and preview windows through the matcher; this computer's own screen apart.
    QList<ScreenKey> saved;
    QList<qsizetype> savedEntry;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // Only keys other than this computer's (index -1) go to the matcher; savedEntry maps each
        // matcher input back to its wanted entry.
        if (wanted.at(i).key.index != -1) {
            saved.append(wanted.at(i).key);
            savedEntry.append(i);
        }
    }
    QList<ScreenKey> current;
    QList<qsizetype> currentTarget;
    std::optional<qsizetype> mainPosition;
    // current holds the non-main targets in order and currentTarget their positions in m_targets;
    // only the first main target is remembered.
    for (qsizetype j = 0; j < m_targets.size(); ++j) {
        if (m_targets.at(j).isMain) {
            if (!mainPosition)
                mainPosition = j;
        } else {
            current.append(m_targets.at(j).key);
            currentTarget.append(j);
        }
    }
    const QList<std::optional<qsizetype>> matched = ScreenMatcher::match(saved, current);
    for (qsizetype k = 0; k < matched.size(); ++k) {
        // Each matched index points into current, so it is turned into an index into m_targets
        // through currentTarget.
        if (matched.at(k))
            placed[savedEntry.at(k)] = currentTarget.at(*matched.at(k));
    }
    // Only the first wanted entry for this computer's screen gets it: if two tracks both want it,
    // the second stays unplaced.
    if (mainPosition) {
        const auto first = std::find_if(wanted.begin(), wanted.end(), [](const Wanted &w) { return w.key.index == -1; });
        if (first != wanted.end())
            placed[first - wanted.begin()] = *mainPosition;
    }

    std::map<VideoTrack *, std::vector<std::unique_ptr<OutputDisplay>>> extraWindows;
    std::map<VideoTrack *, QList<OutputTarget>> extraPlaces;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (!placed.at(i))
            continue;
        const OutputTarget &target = m_targets.at(*placed.at(i));
        std::unique_ptr<OutputDisplay> window = target.isPreview
            ? m_services.displays->makePreviewWindow(target.shortTitle, target.frame)
            : m_services.displays->makeScreenWindow(target.frame);
        // Blackout and showing use a zero fade, so a rebuild while live puts the new windows up at
        // once instead of fading them in.
        window->setBlackout(m_blackout, 0);
        if (target.isMain)
            window->addMainScreenControls(this);
        if (m_screensLive)
            window->show(0);
        VideoTrack *track = wanted.at(i).track;
        // Only a primary window gets the track's scaling and player here; extra windows are
        // collected per track and handed over below.
        if (wanted.at(i).primary) {
            window->setScaling(track->scaling());
            window->setPlayer(track->player());
            track->setDisplay(std::move(window));
            track->setResolved(target);
        } else {
            extraWindows[track].push_back(std::move(window));
            extraPlaces[track].append(target);
        }
    }

    // A track whose primary monitor is missing shows on its first extra monitor instead.
    for (VideoTrack *track : tracks()) {
        // operator[] creates empty entries for tracks without extras, so every track still gets
        // attachExtras and setExtraResolved, with empty lists.
        std::vector<std::unique_ptr<OutputDisplay>> windows = std::move(extraWindows[track]);
        QList<OutputTarget> places = extraPlaces[track];
        // Example: the primary monitor is unplugged and extras A and B were placed; A becomes the
        // display and its target the resolved one, B stays an extra. windows and places were
        // filled in the same order, so front and takeFirst stay paired.
        if (!track->display() && !windows.empty()) {
            std::unique_ptr<OutputDisplay> promoted = std::move(windows.front());
            windows.erase(windows.begin());
            promoted->setScaling(track->scaling());
            promoted->setPlayer(track->player());
            track->setDisplay(std::move(promoted));
            track->setResolved(places.takeFirst());
        }
        track->setExtraResolved(places);
        track->attachExtras(std::move(windows));
    }

    // Every player is sent to the shared playhead, passed through withinLength with that player's
    // own duration, so the new windows start on the same moment.
    const double playhead = m_currentTime;
    for (VideoTrack *track : tracks()) {
        MediaPlayer *player = track->player();
        if (!player)
            continue;
        player->seekTo(MediaPlayer::withinLength(playhead, player->duration()));
    }

    emit outputsChanged();
    recomputeDuration();
    refocusControl();
}

// True when any track's primary or any of its extra resolved targets is this computer's screen.
bool PlayerEngine::usesMainScreen() const
{
    return std::any_of(tracks().begin(), tracks().end(), [](const VideoTrack *track) {
        if (track->resolved() && track->resolved()->isMain)
            return true;
        const QList<OutputTarget> &extras = track->extraResolved();
        return std::any_of(extras.begin(), extras.end(), [](const OutputTarget &t) { return t.isMain; });
    });
}

QString PlayerEngine::screenSummary() const
{
    if (m_previewMode)
        return QStringLiteral("Preview mode — outputs shown as windows on this screen");
    const int n = externalCount(m_targets);
    if (n == 0)
        return QStringLiteral("No external monitors connected");
    return QString::number(n) + (n == 1 ? QStringLiteral(" monitor connected") : QStringLiteral(" monitors connected"));
}

// ---- Going live, releasing --------------------------------------------------------------

void PlayerEngine::applyLive()
{
    // Counts each window displays() returns, so the message gives the number of windows, not of
    // tracks.
    int windows = 0;
    for (VideoTrack *track : tracks()) {
        for (OutputDisplay *window : track->displays()) {
            if (m_screensLive)
                window->show(m_fadeSeconds);
            else
                window->hide(m_fadeSeconds);
            ++windows;
        }
    }
    if (!m_screensLive)
        setMessage(QStringLiteral("Screens released"));
    else if (windows == 0)
        setMessage(QStringLiteral("Live — no videos assigned to monitors"));
    else
        setMessage(QStringLiteral("Live on ") + QString::number(windows)
                   + (windows == 1 ? QStringLiteral(" screen") : QStringLiteral(" screens")));
    updateScreenSaver();
    refocusControl();
}

void PlayerEngine::refocusControl()
{
    // Without a GUI (the engine's tests, the command-line modes) there is no window to raise.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The output windows are gathered first so that none of them is taken for the control window
    // below.
    QSet<QWindow *> outputs;
    for (VideoTrack *track : tracks()) {
        for (OutputDisplay *display : track->displays()) {
            if (QWindow *window = display->window())
                outputs.insert(window);
        }
    }
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    // Raises and activates only the first window that passes the checks, then stops.
    for (QWindow *window : windows) {
        // A plain titled window: dialogs, sheets, popups, tool windows and the borderless
        // overlays and badges do not count, nor do windows that are not on screen.
        if (outputs.contains(window) || !window->isVisible() || window->type() != Qt::Window
            || window->flags().testAnyFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint))
            continue;
        window->raise();
        window->requestActivate();
        return;
    }
}

void PlayerEngine::updateScreenSaver()
{
    if (!m_services.screenSaver)
        return;
    // The screen saver is held while live, while the engine plays, or while any track's own player
    // still plays.
    bool hold = m_screensLive || m_isPlaying;
    if (!hold) {
        hold = std::any_of(tracks().begin(), tracks().end(), [](const VideoTrack *track) {
            return track->player() && track->player()->isPlaying();
        });
    }
    // The inhibitor is only called when the wanted state differs from the last one set.
    if (hold == m_screenSaverHeld)
        return;
    m_services.screenSaver->setInhibited(hold);
    m_screenSaverHeld = hold;
}

// ---- Screen changes -----------------------------------------------------------------------

void PlayerEngine::screensChanged()
{
    // Each notification cancels the pending rebuild, so a burst ends in one rebuild 0.7 seconds
    // after its last notification.
    cancelLater(m_screensChangeWork);
    // A synchronised start under way counts as playing: the layout voids it, and the operator
    // who just pressed Play expects the show to run once the monitors are back.
    const bool wasPlaying = m_isPlaying || m_busy;
    m_screensChangeWork = later(screenChangeDebounce, [this, wasPlaying] {
        // Rechecked at firing time as well, since playback may have started during the wait.
        const bool resume = wasPlaying || m_isPlaying || m_busy;
        // Targets must be rebuilt before layoutOutputs, which matches the saved keys against
        // m_targets; layoutOutputs pauses, hence the play afterwards.
        refreshTargets();
        layoutOutputs();
        if (resume)
            play();
        QString text = QStringLiteral("Monitors changed — ") + QString::number(externalCount(m_targets))
            + QStringLiteral(" connected");
        if (resume)
            text += QStringLiteral(" · playback continued");
        setMessage(text);
    });
}

// ---- Badges -------------------------------------------------------------------------------

void PlayerEngine::identifyScreens()
{
    // With no target there is nothing to badge, so the operator is told instead.
    if (m_targets.isEmpty()) {
        setMessage(QStringLiteral("No monitors connected"));
        return;
    }
    if (!m_services.badges)
        return;
    // Each call removes its own badges at its own time, whatever becomes of the engine.
    auto shown = std::make_shared<std::vector<std::unique_ptr<Badge>>>();
    for (const OutputTarget &target : std::as_const(m_targets))
        shown->push_back(m_services.badges->showBadge(target.frame, target.shortTitle, target.detail));
    // The closure holds the shared list, so the badges live until the clock fires after three
    // seconds and are destroyed by clear().
    m_services.clock->schedule(badgeSeconds, [shown] { shown->clear(); });
}
