// Still pictures of video files, made in the background. The product uses FrameGrabber; engine
// unit tests use fakes.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

struct GrabOptions {
    enum class Strategy {
        automatic, // a seek per picture while key frames are close, else one decoding pass
        seekEach,  // a key-frame seek per picture, an exact seek when that lands too far away
        onePass,   // one decoding pass from the first time to the last
    };

    // Pictures are scaled down to fit (aspect kept, never enlarged); empty: the natural size.
    QSize box;
    // Seconds either side of a requested time from which the picture may come.
    double tolerance = 0;
    Strategy strategy = Strategy::automatic;
    // Pipelines that share a long list of times; 0: chosen from the number of processors.
    int pipelines = 0;
};

struct GrabbedFrame {
    int index = -1;           // position of the time in the request's list
    double requestedTime = 0; // seconds, as asked
    double time = -1;         // stream time of the picture in seconds; -1 without one
    QImage image;             // shown upright (rotation tags applied); null on failure
    QString error;            // why there is no picture

    bool ok() const { return !image.isNull(); }
};

class FrameSource {
public:
    using FrameHandler = std::function<void(const GrabbedFrame &)>;
    using DoneHandler = std::function<void()>;

    virtual ~FrameSource() = default;

    // Pictures of the local file `path` at `times` (seconds). `onFrame` runs once for every
    // time, in any order, and `onDone` once after the last, all on the source's own thread and
    // never inside this call; nothing runs once `context` is destroyed or the request is
    // cancelled. Returns the request's number for cancel().
    virtual quint64 requestFrames(const QString &path, const QList<double> &times,
                                  const GrabOptions &options, QObject *context,
                                  FrameHandler onFrame, DoneHandler onDone = {}) = 0;
    // Stops the request early; after this call none of its handlers runs. Unknown or finished
    // requests are ignored.
    virtual void cancel(quint64 request) = 0;
};
