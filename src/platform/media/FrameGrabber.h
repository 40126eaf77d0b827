// Still pictures of local video files, decoded on worker threads: the timeline's thumbnails
// and the remote's preview frames. Keeps one prerolled decoding pipeline per recently used file.
// The decoding runs at the idle scheduling class (GrabPipeline), so that a second decode of a
// playing video never takes the processor from its player.
#pragma once

#include "FrameSource.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>

struct GrabTarget;

class FrameGrabber : public QObject, public FrameSource {
    Q_OBJECT

public:
    // `cachedFiles`: how many files keep a pipeline between requests; `idleMs`: how long a
    // pipeline is kept unused (a prerolled 1080p pipeline holds tens of MB).
    explicit FrameGrabber(QObject *parent = nullptr, int cachedFiles = 3, int idleMs = 10000);
    // Cancels every request and waits for the workers, which stop within a poll interval.
    ~FrameGrabber() override;

    // A key-frame seek per time (the key frames on either side), and an exact seek where both
    // lie further away than the tolerance; once exact seeks would decode more than one pass,
    // the rest of the list is taken in one decoding pass. Long lists are shared by several
    // pipelines, each decoding on one thread: up to four for a 1080p video, fewer for larger
    // pictures (one for 4K), so that a large video's strip holds no more frames than a 1080p one.
    // Call on the grabber's thread; handlers run there.
    quint64 requestFrames(const QString &path, const QList<double> &times, const GrabOptions &options,
                          QObject *context, FrameHandler onFrame, DoneHandler onDone = {}) override;
    void cancel(quint64 request) override;

    // The same for one time, blocking: for callers that have a thread of their own to wait on
    // (the remote's queue). Any thread. Bounded by the pipeline's time limits.
    GrabbedFrame frameNow(const QString &path, double seconds, const GrabOptions &options);

    // Any thread: frameNow() calls under way end within a poll interval without a picture, and
    // later ones give none. For an owner that must stop a thread that may be waiting in one.
    void stopWaiting();

    // Files that hold a pipeline now.
    int cachedPipelineCount() const;

private:
    struct Shared;
    struct Request;

    // Takes `chunk` on a worker; with `spread` > 1, shares it with up to `spread` - 1 more
    // workers once the video's size is known.
    void startChunk(const std::shared_ptr<Request> &request, const QString &key, const QList<GrabTarget> &chunk,
                    int spread);
    void finishRequest(const std::shared_ptr<Request> &request);
    // Main thread: looks for idle pipelines now and then while any is kept.
    void watchIdle();
    void dropIdle();

    std::shared_ptr<Shared> m_shared;
    QThreadPool m_pool;
    QTimer m_idleCheck;
    int m_idleMs = 0;
    QHash<quint64, std::shared_ptr<Request>> m_requests;
    quint64 m_nextRequest = 1;
};
