// A player without a pipeline: tests set its status, duration and time and read back what the
// engine asked of it. Completions are held until the test releases them.
#pragma once

#include "FrameHub.h"
#include "MediaPlayer.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FakeMediaPlayer : public MediaPlayer {
    Q_OBJECT

public:
    explicit FakeMediaPlayer(QString filePath, QObject *parent = nullptr);

    Status status() const override { return m_status; }
    QString errorText() const override
    {
        return m_status == Status::failed ? m_failure.value_or(QStringLiteral("This format can’t be played")) : QString();
    }
    double duration() const override { return m_duration; }
    QSize presentationSize() const override { return m_size; }
    float volume() const override { return m_volume; }
    void setVolume(float volume) override { m_volume = volume; }
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override { m_muted = muted; }
    void pause() override;
    void play() override;
    void seekTo(double seconds, Completion done = {}) override;
    void preroll(Completion done) override;
    void startAt(qint64 clockTimeNs) override;
    bool isPlaying() const override { return m_playing; }
    double currentTime() const override { return m_time; }
    double shownTime() const override { return m_shownTime.value_or(m_time); }
    qint64 clockNow() const override { return m_clockNow; }
    FrameHub *frameHub() override { return &m_hub; }
    void setNeeded(bool on) override { needed = on; }
    bool isStalled() const override { return m_stalled; }

    // Test controls. setStatus() reports the change as the real player does: later, on the
    // main thread (a queued signal).
    void setStatus(Status status);
    void setReady(double duration, QSize size = QSize(1920, 1080));
    // Fails with this text (the file went away: "File not found").
    void failWith(const QString &text)
    {
        m_failure = text;
        setStatus(Status::failed);
    }
    void setCurrentTime(double seconds) { m_time = seconds; }
    // Where the picture stands, when not at the current time (a player that cannot keep up).
    void setShownTime(std::optional<double> seconds) { m_shownTime = seconds; }
    void setClockNow(qint64 ns) { m_clockNow = ns; }
    // Reaches the end of its item. With `endedAt`, its length was an estimate: as the real player
    // does, it takes the time it ended at as its length and reports ready again, just before the end.
    void reachEnd(std::optional<double> endedAt = std::nullopt);
    void failAudio() { emit audioOutputFailed(); }
    // Completes every held seek and preroll, in order.
    void completeAll(bool finished = true);
    // Its step passes the limit unanswered, as the real player's: whoever waits hears false now,
    // and a seek or preroll asked while it is stalled hears false (later, queued).
    void stall();
    // The late answer: no longer stalled.
    void answer();

    const QString filePath;
    int pauseCount = 0;
    int playCount = 0;
    QList<double> seeks;
    QList<qint64> starts;
    int prerollCount = 0;
    bool needed = false; // as the engine last said

private:
    void finishLater(Completion done);

    Status m_status = Status::unknown;
    std::optional<QString> m_failure; // the error text, when not the usual one
    double m_duration = 0;
    QSize m_size;
    float m_volume = 1;
    bool m_muted = false;
    bool m_playing = false;
    bool m_stalled = false;
    double m_time = 0;
    std::optional<double> m_shownTime;
    qint64 m_clockNow = 0;
    QList<Completion> m_pending;
    FrameHub m_hub;
};

class FakeMediaPlayerFactory : public MediaPlayerFactory {
public:
    std::unique_ptr<MediaPlayer> create(const QString &filePath) override;

    // Every player made so far, by creation order; a destroyed player leaves a null entry.
    QList<QPointer<FakeMediaPlayer>> made;
    // Called with each new player before it is handed out, e.g. to make it ready at once.
    std::function<void(FakeMediaPlayer &)> prepare;
};
