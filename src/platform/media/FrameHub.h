// The frames of one player: decoded once, handed to any number of QVideoSinks that may come
// and go while the player runs, without touching its pipeline. Producers publish from any
// thread; sinks get only the newest frame, on the main thread.
#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>

#include <atomic>

class QVideoSink;
typedef struct _GstSample GstSample;

class FrameHub : public QObject {
    Q_OBJECT

public:
    explicit FrameHub(QObject *parent = nullptr);
    ~FrameHub() override;

    // Main thread. A sink is held weakly: one that is destroyed simply drops out. A new sink
    // gets the current frame at once.
    void addSink(QVideoSink *sink);
    void removeSink(QVideoSink *sink);
    int sinkCount() const;

    // Any thread. The newest frame as an image (RGB32 or ARGB32); null before the first frame.
    QImage currentImage() const;
    // Any thread. The newest frame; invalid before the first frame.
    QVideoFrame currentFrame() const;
    // Any thread. Frames published so far (one per decoded frame that reached the sink).
    quint64 frameCount() const { return m_frameCount.load(); }
    // Any thread. The clock time at which the first frame played (not prerolled) since the
    // last reset reached the producer's sink; -1 before it. Deliveries to the sinks coalesce,
    // this does not: it is the figure for how exactly players started together.
    qint64 firstPlayedFrameTime() const { return m_firstPlayed.load(); }
    void resetFirstPlayedFrameTime() { m_firstPlayed.store(-1); }

    // Any thread. Publishes a frame; `arrivalClockNs` is when it reached the producer's sink.
    void publish(const QVideoFrame &frame, qint64 arrivalClockNs = -1, bool preroll = false);
    // Any thread. Publishes a BGRA/BGRx sample; it is only converted when a sink wants it or
    // someone asks for the current frame.
    void publishSample(GstSample *sample, qint64 arrivalClockNs, bool preroll);

    // Any thread. Publishes a still picture as the current frame, in place of any sample (whose
    // decoder buffer is let go); null drops the current frame.
    void publishImage(const QImage &image);

    // Main thread. Drops the current frame (the views go black on the next frame they get).
    void clear();

signals:
    // Main thread, after the newest frame went to the sinks. `preroll` is true for the frame
    // shown while paused (after a seek), false for frames rendered while playing.
    void frameArrived(qint64 arrivalClockNs, bool preroll);

private:
    struct Pending {
        QVideoFrame frame;
        qint64 arrivalClockNs = -1;
        bool preroll = false;
        bool valid = false;
    };

    // Any thread. The two ways of publishing meet here; `sample` is null for a plain frame.
    void store(const QVideoFrame &frame, GstSample *sample, qint64 arrivalClockNs, bool preroll);
    void deliver();
    QVideoFrame frameLocked() const;

    mutable QMutex m_mutex;
    // Guarded by m_mutex: the newest sample (owned reference) or frame, and what waits for
    // delivery to the sinks.
    GstSample *m_sample = nullptr;
    mutable QVideoFrame m_frame;
    Pending m_pending;
    bool m_deliveryQueued = false;

    QList<QPointer<QVideoSink>> m_sinks; // main thread only
    std::atomic<int> m_sinkCount{0};
    std::atomic<quint64> m_frameCount{0};
    std::atomic<qint64> m_firstPlayed{-1};
};
