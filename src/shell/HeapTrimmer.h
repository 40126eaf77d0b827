// Gives the memory that the allocator keeps free back to the system, now and then, off the main
// thread. Decoded frames of several megabytes are made on the streaming threads and freed on
// others, so each thread's allocator arena keeps the peak of its frames in flight as free space
// that stays resident (measured: 60 MB of 530 with one 1080p video playing, returned by a trim).
#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

class HeapTrimmer : public QObject {
    Q_OBJECT

public:
    explicit HeapTrimmer(int intervalMs, QObject *parent = nullptr);
    // Waits for a trim under way.
    ~HeapTrimmer() override;

    // Before the threads start: at most `count` allocator arenas, shared by all threads, instead
    // of one per thread up to eight per core, each keeping its own peak of frames as free space
    // (measured with one 1080p video playing: 4 arenas hold 30–50 MB less, for the same CPU).
    static void limitArenas(int count);

private:
    void trimLater();

    QTimer m_timer;
    QThreadPool m_worker;
    std::atomic<bool> m_trimming{false};
};
