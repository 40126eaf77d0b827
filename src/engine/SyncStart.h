// The waits of one synchronised start: every player paused and sought exactly, then the ready
// ones prerolled. A player still opening (a launch's players open after the window's first
// frame, a newly opened session's just after its layout) is waited for: it is sought once it has
// opened, when its length is known, and prerolled with the others; one that fails or goes is left
// out, and so is one still opening past its player's limit (stalled) while another player is
// ready: that one is late, started by a plain play from the start's position once it has opened.
// While no player is ready, a stalled one is waited for on: nothing would show at the instant.
// Whoever owns the object decides when the common instant comes (when the waits are over, or when
// time is up) and asks it which players may go at that instant. Dropping the object voids every
// completion still on its way.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

class MediaPlayer;

class SyncStart : public std::enable_shared_from_this<SyncStart> {
public:
    // `from` in seconds; the players in the order they are to be started.
    SyncStart(const QList<MediaPlayer *> &players, double from);
    ~SyncStart();
    SyncStart(const SyncStart &) = delete;
    SyncStart &operator=(const SyncStart &) = delete;

    // Pauses every player and seeks those that are open; `opened` runs on the main thread each
    // time a player that was opening has opened, failed or gone (never inside this call), so
    // opening() and openingCount() tell how many are still awaited; `settled` runs there once
    // every seek and then every preroll has completed (never inside this call). The object must
    // be owned by a shared_ptr.
    void begin(std::function<void()> opened, std::function<void()> settled);

    struct Launch {
        QPointer<MediaPlayer> player; // null once the player is gone
        bool atInstant;               // ready and prerolled: starts at the common instant
    };
    // Every player, in order. A player still waited for counts as not ready: it is started by a
    // plain play.
    QList<Launch> launches() const;

    double from() const { return m_from; }
    bool settled() const { return m_phase == Phase::settled; }
    // Some player waited for has neither opened nor failed yet (nor stalled while another is ready).
    bool opening() const { return m_opening > 0; }
    int openingCount() const { return m_opening; }

    // `seconds` capped by the end margin of the player's item, when its duration is known.
    static double cappedTarget(const MediaPlayer &player, double seconds);

private:
    enum class Phase { seeking, prerolling, settled };
    struct Entry {
        QPointer<MediaPlayer> player;
        bool waiting = false;
        bool opening = false;   // waited for until it reports ready or failed, or goes
        bool landed = false;    // its exact seek reported that the target frame is prerolled
        bool prerolled = false; // it was asked to preroll for this start
        bool prerollOk = false;   // and reported its position prerolled
        QMetaObject::Connection statusWatch;
        QMetaObject::Connection stallWatch;
        QMetaObject::Connection goneWatch;
    };

    void seek(int index);
    void openingReported(int index, bool gone);
    // Leaves out the players stalled in their opening, once some player is ready to start.
    void leaveOutStalled();
    void stopWatching(Entry &entry);
    void leaveOutLate(int index);
    void seekDone(int index, bool finished);
    void prerollDone(int index, bool finished);
    void startPrerolls();
    void finish();

    const double m_from;
    QList<Entry> m_entries;
    Phase m_phase = Phase::seeking;
    int m_waiting = 0;
    int m_opening = 0;
    std::function<void()> m_opened;
    std::function<void()> m_settled;
};
