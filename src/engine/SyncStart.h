// The waits of one synchronised start: every player paused and sought exactly, then the ready
// ones prerolled. Whoever owns the object decides when the common instant comes (when the waits
// are over, or when time is up) and asks it which players may go at that instant. Dropping the
// object voids every completion still on its way.
#pragma once

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class MediaPlayer;

class SyncStart : public std::enable_shared_from_this<SyncStart> {
public:
    // A player is never sought closer than this to the end of its own item.
    static constexpr double endMargin = 0.05;

    // `from` in seconds; the players in the order they are to be started.
    SyncStart(const QList<MediaPlayer *> &players, double from);

    // Pauses and seeks every player; `settled` runs on the main thread once every seek and then
    // every preroll has completed (never inside this call). The object must be owned by a
    // shared_ptr.
    void begin(std::function<void()> settled);

    struct Launch {
        QPointer<MediaPlayer> player; // null once the player is gone
        bool atInstant;               // ready and prerolled: starts at the common instant
    };
    // Every player, in order. A player still waited for counts as not ready: it is started by a
    // plain play.
    QList<Launch> launches() const;

    double from() const { return m_from; }
    bool settled() const { return m_phase == Phase::settled; }

    // `seconds` capped by the end margin of the player's item, when its duration is known.
    static double cappedTarget(const MediaPlayer &player, double seconds);

private:
    enum class Phase { seeking, prerolling, settled };
    struct Entry {
        QPointer<MediaPlayer> player;
        bool waiting = false;
        bool landed = false;    // its exact seek reported that the target frame is prerolled
        bool prerolled = false; // it was asked to preroll for this start
        bool prerollOk = false;   // and reported its position prerolled
    };

    void seekDone(int index, bool finished);
    void prerollDone(int index, bool finished);
    void startPrerolls();
    void finish();

    const double m_from;
    QList<Entry> m_entries;
    Phase m_phase = Phase::seeking;
    int m_waiting = 0;
    std::function<void()> m_settled;
};
