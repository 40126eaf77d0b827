// One player of one video file, as the engine sees it. The product uses GstPlayer; engine unit
// tests use fakes. Everything here runs on the main thread, and every notification (signals and
// completion callbacks) arrives there too; a completion never runs inside the call that
// handed it over.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

class FrameHub;

class MediaPlayer : public QObject {
    Q_OBJECT

public:
    enum class Status {
        unknown, // opening or prerolling the first frame (or held, not opened yet); an opening
                 // ends ready or failed, however long it takes (see isStalled())
        ready,   // prerolled: duration and size known, can be started at a clock time
        failed,  // errorText() says why; the player stays but plays nothing. A ready player fails
                 // too when its data ends well before its duration (a copy cut short, a file cut
                 // or written over while it plays).
    };
    Q_ENUM(Status)

    // `finished` is false when the operation was superseded (a newer seek), interrupted
    // (the player failed or went away) or could not run (failed player). It is always called
    // exactly once, so a start that waits on it never hangs.
    using Completion = std::function<void(bool finished)>;

    using QObject::QObject;
    ~MediaPlayer() override = default;

    virtual Status status() const = 0;
    // "File not found" or "This format can’t be played" when failed, else empty.
    virtual QString errorText() const = 0;

    // Seconds; 0 until ready and when the file has no finite duration.
    virtual double duration() const = 0;
    // The picture as shown: pixel aspect applied, rotation tags honoured (a portrait clip
    // recorded sideways reports portrait). Empty until ready and for files without video.
    virtual QSize presentationSize() const = 0;

    // Linear 0 to 1.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;

    // Stops at the current frame; also voids a pending play() of a player that is not ready.
    virtual void pause() = 0;
    // Starts at once, without synchronisation; a player that is not ready yet starts when it
    // becomes ready (unless paused before that). Does nothing for a failed player.
    virtual void play() = 0;
    // Exact (zero tolerance) seek to `seconds` of stream time. The player keeps its run state:
    // a paused player stays paused with the new frame shown. A seek issued before an earlier
    // one completed merges with it: the earlier completion fires with false, the newest with
    // true once the frame at the target is prerolled. A seek asked before the duration is known
    // lands no closer to the end than 0.05 s once it is (the engine's end margin).
    virtual void seekTo(double seconds, Completion done = {}) = 0;
    // A player is never sought closer than this to the end of its item, so that it shows its last
    // frame instead of reporting its end.
    static constexpr double endMargin = 0.05;
    // `seconds` no closer to the end of an item `duration` long than endMargin, when the duration
    // is known (finite and positive).
    static double withinLength(double seconds, double duration)
    {
        if (duration > 0 && duration < std::numeric_limits<double>::infinity())
            return std::min(seconds, std::max(duration - endMargin, 0.0));
        return seconds;
    }
    // Completes once the current position is prerolled (at once when it already is): then a
    // startAt() shows its first frame exactly at the given clock time. A playing player
    // completes it at once with false.
    virtual void preroll(Completion done) = 0;
    // Runs from the current position so that it is shown at `clockTimeNs` of clockNow().
    virtual void startAt(qint64 clockTimeNs) = 0;
    // True between play()/startAt() and pause(), a seek leaves it unchanged, the end of the
    // stream clears it.
    virtual bool isPlaying() const = 0;
    // Seconds of stream time; while a seek is outstanding, its target.
    virtual double currentTime() const = 0;
    // Seconds of stream time up to which the picture now shown reaches (the newest frame that
    // reached the windows, to its end). While playing it stands behind the clock when the player
    // cannot keep up: its frames come late or not at all.
    virtual double shownTime() const { return currentTime(); }

    // GStreamer has not answered the player's last step (opening, a pause, a seek) within the
    // player's limit: slowness, not a verdict on the file. An opening counts from the player's
    // making, whatever it waits on before GStreamer answers. The player keeps its status and its
    // pipeline and goes on waiting; whoever waited for the step (seek completions, preroll
    // waiters) heard false when the limit passed, as does whoever asks while it is stalled. When
    // the late answer comes it ends the step as usual (a queued seek, a wanted start then go
    // on) and the player is no longer stalled.
    virtual bool isStalled() const { return false; }

    // Nanoseconds of the one clock every player runs on (monotonic, shared by all players).
    virtual qint64 clockNow() const = 0;

    // The frames of this player; one decode, any number of views. Never null.
    virtual FrameHub *frameHub() = 0;

    // Whether the player should stay ready to start at once: its video is shown, or is next in
    // line. A player that is not needed may let its decoder go and keep only what it knows
    // (status, duration, size, position, volume) and a still picture in its hub; a seek then
    // only moves its position, and preroll(), play() and startAt() bring the decoder back first,
    // so their completions and starts hold as stated above. Players of a factory start as not
    // needed.
    virtual void setNeeded(bool needed) { Q_UNUSED(needed); }

signals:
    void statusChanged(MediaPlayer::Status status);
    // The stream reached its end while playing: the player has paused itself at the end.
    // Reported once per arrival at the end.
    void endOfStream();
    // The sound output failed (an audio interface went away, the sound server restarted): the
    // player goes on playing the picture without sound. Reported once per failure; a decoder
    // built again later tries the sound device again.
    void audioOutputFailed();
    // isStalled() changed.
    void stalledChanged();
};

// Makes the players of the engine; the engine holds one factory for its lifetime.
class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    // `filePath` is a local path. Never null: a missing or unplayable file gives a failed player.
    virtual std::unique_ptr<MediaPlayer> create(const QString &filePath) = 0;
};
