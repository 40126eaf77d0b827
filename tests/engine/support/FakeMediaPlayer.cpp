/*
 * Stands in for a media player with no pipeline: it records each pause, play, seek, preroll and
 * start, and holds seek and preroll completions in a list until the test calls completeAll().
 * While stalled, it answers those completions false on a later event-loop pass. Status changes
 * reach the engine as queued signals. The factory notes each player it makes.
 */
#include "FakeMediaPlayer.h"

#include <QCoreApplication>
#include <QMetaObject>

FakeMediaPlayer::FakeMediaPlayer(QString path, QObject *parent)
    : MediaPlayer(parent), filePath(std::move(path))
{
}

void FakeMediaPlayer::pause()
{
    ++pauseCount;
    m_playing = false;
}

void FakeMediaPlayer::play()
{
    ++playCount;
    if (m_status != Status::failed)
        m_playing = true;
}

void FakeMediaPlayer::seekTo(double seconds, Completion done)
{
    seeks.append(seconds);
    m_time = seconds;
    // While stalled, the completion hears false on the next event-loop pass instead of being held.
    if (done && m_stalled)
        finishLater(std::move(done));
    else if (done)
        m_pending.append(std::move(done));
}

void FakeMediaPlayer::preroll(Completion done)
{
    ++prerollCount;
    if (done && m_stalled)
        finishLater(std::move(done));
    else if (done)
        m_pending.append(std::move(done));
}

void FakeMediaPlayer::finishLater(Completion done)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [done = std::move(done)] { done(false); },
                              Qt::QueuedConnection);
}

void FakeMediaPlayer::stall()
{
    m_stalled = true;
    emit stalledChanged();
    // Whoever is already waiting hears false now, and the held list is emptied.
    completeAll(false);
}

void FakeMediaPlayer::answer()
{
    m_stalled = false;
    emit stalledChanged();
}

void FakeMediaPlayer::startAt(qint64 clockTimeNs)
{
    starts.append(clockTimeNs);
    m_playing = true;
}

void FakeMediaPlayer::setStatus(Status status)
{
    m_status = status;
    // Queued, so status() changes at once but the engine hears of it only after processEvents().
    QMetaObject::invokeMethod(this, [this, status] { emit statusChanged(status); }, Qt::QueuedConnection);
}

void FakeMediaPlayer::setReady(double duration, QSize size)
{
    m_duration = duration;
    m_size = size;
    setStatus(Status::ready);
}

void FakeMediaPlayer::reachEnd(std::optional<double> endedAt)
{
    if (endedAt) {
        m_duration = *endedAt;
        // Re-reports the status so the new length is read before endOfStream arrives.
        emit statusChanged(m_status);
    }
    m_time = m_duration;
    m_playing = false;
    emit endOfStream();
}

void FakeMediaPlayer::completeAll(bool finished)
{
    // Swapped out first, so a completion that seeks again is held for the next call, not run in
    // this loop.
    const QList<Completion> pending = std::exchange(m_pending, {});
    for (const Completion &done : pending)
        done(finished);
}

std::unique_ptr<MediaPlayer> FakeMediaPlayerFactory::create(const QString &filePath)
{
    auto player = std::make_unique<FakeMediaPlayer>(filePath);
    made.append(player.get());
    // Runs before the engine gets the player, so a test can make it ready or failed from the
    // start.
    if (prepare)
        prepare(*player);
    return player;
}
