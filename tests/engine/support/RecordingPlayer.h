// A real player with a log of how the engine started it: the clock time of every startAt() and
// the count of plain plays. For tests and benchmarks that run the engine on GStreamer.
#pragma once

#include "MediaPlayer.h"

#include <QList>

#include <functional>
#include <memory>

class RecordingPlayer : public MediaPlayer {
public:
    explicit RecordingPlayer(std::unique_ptr<MediaPlayer> inner) : m_inner(std::move(inner))
    {
        connect(m_inner.get(), &MediaPlayer::statusChanged, this, &MediaPlayer::statusChanged);
        connect(m_inner.get(), &MediaPlayer::endOfStream, this, &MediaPlayer::endOfStream);
        connect(m_inner.get(), &MediaPlayer::audioOutputFailed, this, &MediaPlayer::audioOutputFailed);
        connect(m_inner.get(), &MediaPlayer::stalledChanged, this, &MediaPlayer::stalledChanged);
    }

    Status status() const override { return m_inner->status(); }
    QString errorText() const override { return m_inner->errorText(); }
    double duration() const override { return m_inner->duration(); }
    QSize presentationSize() const override { return m_inner->presentationSize(); }
    float volume() const override { return m_inner->volume(); }
    void setVolume(float volume) override { m_inner->setVolume(volume); }
    bool isMuted() const override { return m_inner->isMuted(); }
    void setMuted(bool muted) override { m_inner->setMuted(muted); }
    void pause() override { m_inner->pause(); }
    void play() override
    {
        ++plainPlays;
        m_inner->play();
    }
    void seekTo(double seconds, Completion done = {}) override { m_inner->seekTo(seconds, std::move(done)); }
    void preroll(Completion done) override { m_inner->preroll(std::move(done)); }
    void startAt(qint64 clockTimeNs) override
    {
        startTimes.append(clockTimeNs);
        if (beforeStart)
            beforeStart(*this);
        m_inner->startAt(clockTimeNs + startDelayNs);
    }
    bool isPlaying() const override { return m_inner->isPlaying(); }
    double currentTime() const override { return m_inner->currentTime(); }
    double shownTime() const override { return m_inner->shownTime(); }
    qint64 clockNow() const override { return m_inner->clockNow(); }
    FrameHub *frameHub() override { return m_inner->frameHub(); }
    void setNeeded(bool needed) override { m_inner->setNeeded(needed); }
    bool isStalled() const override { return m_inner->isStalled(); }

    QList<qint64> startTimes;
    int plainPlays = 0;
    // Runs at every startAt(), before the player is told.
    std::function<void(RecordingPlayer &)> beforeStart;
    // The player is told to start this much later than asked: it runs behind the others.
    qint64 startDelayNs = 0;

private:
    std::unique_ptr<MediaPlayer> m_inner;
};

class RecordingPlayerFactory : public MediaPlayerFactory {
public:
    explicit RecordingPlayerFactory(MediaPlayerFactory &inner) : m_inner(inner) {}

    std::unique_ptr<MediaPlayer> create(const QString &filePath) override
    {
        auto player = std::make_unique<RecordingPlayer>(m_inner.create(filePath));
        made.append(player.get());
        return player;
    }

    QList<RecordingPlayer *> made; // not owned: the tracks own their players

private:
    MediaPlayerFactory &m_inner;
};
