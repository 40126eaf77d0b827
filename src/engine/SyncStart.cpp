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

double SyncStart::cappedTarget(const MediaPlayer &player, double seconds)
{
    const double duration = player.duration();
    if (duration > 0 && std::isfinite(duration))
        return std::min(seconds, std::max(duration - endMargin, 0.0));
    return seconds;
}

void SyncStart::begin(std::function<void()> settled)
{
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
        entry.player->seekTo(cappedTarget(*entry.player, m_from), [weak, i](bool finished) {
            if (const std::shared_ptr<SyncStart> self = weak.lock())
                self->seekDone(i, finished);
        });
    }
    if (m_waiting == 0)
        startPrerolls();
}

void SyncStart::seekDone(int index, bool finished)
{
    Entry &entry = m_entries[index];
    if (m_phase != Phase::seeking || !entry.waiting)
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
