#include "SyncStart.h"

#include "MediaPlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

SyncStart::SyncStart(const QList<MediaPlayer *> &players, double from) : m_from(from)
{
    for (MediaPlayer *player : players)
        m_entries.append(Entry{QPointer<MediaPlayer>(player)});
}

SyncStart::~SyncStart()
{
    for (const Entry &entry : std::as_const(m_entries)) {
        QObject::disconnect(entry.statusWatch);
        QObject::disconnect(entry.stallWatch);
        QObject::disconnect(entry.goneWatch);
    }
}

double SyncStart::cappedTarget(const MediaPlayer &player, double seconds)
{
    return MediaPlayer::withinLength(seconds, player.duration());
}

void SyncStart::begin(std::function<void()> opened, std::function<void()> settled)
{
    m_opened = std::move(opened);
    m_settled = std::move(settled);
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.player)
            entry.player->pause();
    }
    const std::weak_ptr<SyncStart> weak = weak_from_this();
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (!entry.player)
            continue;
        entry.waiting = true;
        ++m_waiting;
        if (entry.player->status() != MediaPlayer::Status::unknown) {
            seek(i);
            continue;
        }
        // Sought only once it has opened: before that its length is unknown (the target could
        // not be capped), and a player that has not opened shows nothing to start from. Its
        // report comes straight from the player, so that the seek goes out with the first step
        // after the opening.
        entry.opening = true;
        ++m_opening;
        entry.statusWatch = QObject::connect(entry.player, &MediaPlayer::statusChanged, [weak, i] {
            if (const std::shared_ptr<SyncStart> self = weak.lock())
                self->openingReported(i, false);
        });
        entry.stallWatch = QObject::connect(entry.player, &MediaPlayer::stalledChanged, [weak, i] {
            if (const std::shared_ptr<SyncStart> self = weak.lock())
                self->openingReported(i, false);
        });
        entry.goneWatch = QObject::connect(entry.player, &QObject::destroyed, [weak, i] {
            if (const std::shared_ptr<SyncStart> self = weak.lock())
                self->openingReported(i, true);
        });
    }
    leaveOutStalled();
    if (m_waiting == 0)
        startPrerolls();
}

void SyncStart::seek(int index)
{
    Entry &entry = m_entries[index];
    const std::weak_ptr<SyncStart> weak = weak_from_this();
    entry.player->seekTo(cappedTarget(*entry.player, m_from), [weak, index](bool finished) {
        if (const std::shared_ptr<SyncStart> self = weak.lock())
            self->seekDone(index, finished);
    });
}

void SyncStart::openingReported(int index, bool gone)
{
    Entry &entry = m_entries[index];
    if (!entry.opening)
        return;
    MediaPlayer *player = gone ? nullptr : entry.player.data();
    const MediaPlayer::Status status = player ? player->status() : MediaPlayer::Status::failed;
    // The owner may drop this object from its callbacks; keep it alive until we return.
    const std::shared_ptr<SyncStart> keep = shared_from_this();
    const int opening = m_opening;
    if (status == MediaPlayer::Status::unknown) {
        // Stalled (or answering again after a stall): left out only once another player is ready.
        if (player->isStalled())
            leaveOutStalled();
    } else {
        stopWatching(entry);
        if (status == MediaPlayer::Status::ready) {
            seek(index);
            // The others stalled meanwhile go late now that this one can start.
            leaveOutStalled();
        } else {
            // Failed or gone: left out, as a player that is not ready.
            entry.waiting = false;
            --m_waiting;
        }
    }
    if (m_opening == opening)
        return;
    if (m_opened)
        m_opened();
    if (m_phase == Phase::seeking && m_waiting == 0)
        startPrerolls();
}

void SyncStart::stopWatching(Entry &entry)
{
    QObject::disconnect(std::exchange(entry.statusWatch, {}));
    QObject::disconnect(std::exchange(entry.stallWatch, {}));
    QObject::disconnect(std::exchange(entry.goneWatch, {}));
    entry.opening = false;
    --m_opening;
}

void SyncStart::leaveOutStalled()
{
    const bool someReady = std::any_of(m_entries.begin(), m_entries.end(), [](const Entry &entry) {
        return entry.player && entry.player->status() == MediaPlayer::Status::ready;
    });
    if (!someReady)
        return;
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.opening && entry.player && entry.player->isStalled()) {
            stopWatching(entry);
            leaveOutLate(i);
        }
    }
}

// A player that has not opened within its limit, while another can start, is not waited for: the
// start goes on without it and starts it by a plain play, from the start's position once it has
// opened (its seek is capped then, when its length is known).
void SyncStart::leaveOutLate(int index)
{
    Entry &entry = m_entries[index];
    entry.player->seekTo(m_from);
    if (entry.waiting) {
        entry.waiting = false;
        --m_waiting;
    }
}

void SyncStart::seekDone(int index, bool finished)
{
    Entry &entry = m_entries[index];
    if (m_phase != Phase::seeking || !entry.waiting || entry.opening)
        return;
    entry.waiting = false;
    entry.landed = finished;
    if (--m_waiting == 0)
        startPrerolls();
}

void SyncStart::startPrerolls()
{
    m_phase = Phase::prerolling;
    const std::weak_ptr<SyncStart> weak = weak_from_this();
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (!entry.player || entry.player->status() != MediaPlayer::Status::ready)
            continue;
        entry.waiting = true;
        entry.prerolled = true;
        ++m_waiting;
        entry.player->preroll([weak, i](bool finished) {
            if (const std::shared_ptr<SyncStart> self = weak.lock())
                self->prerollDone(i, finished);
        });
    }
    if (m_waiting == 0)
        finish();
}

void SyncStart::prerollDone(int index, bool finished)
{
    Entry &entry = m_entries[index];
    if (m_phase != Phase::prerolling || !entry.waiting)
        return;
    entry.waiting = false;
    entry.prerollOk = finished;
    if (--m_waiting == 0)
        finish();
}

void SyncStart::finish()
{
    m_phase = Phase::settled;
    // The owner may drop this object from the callback; keep it alive until we return.
    const std::shared_ptr<SyncStart> keep = shared_from_this();
    if (m_settled)
        std::exchange(m_settled, {})();
}

QList<SyncStart::Launch> SyncStart::launches() const
{
    QList<Launch> list;
    for (const Entry &entry : m_entries) {
        // A player asked to preroll goes at the instant only when it reported the position
        // prerolled: a preroll that did not complete (a step that ran out of time) leaves it
        // not ready.
        const bool ready = entry.player && !entry.waiting && (entry.prerolled ? entry.prerollOk : entry.landed)
            && entry.player->status() == MediaPlayer::Status::ready;
        list.append(Launch{entry.player, ready});
    }
    return list;
}
