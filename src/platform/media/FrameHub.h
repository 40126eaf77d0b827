// The frames of one player: decoded once, handed to any number of QVideoSinks that may come
// and go while the player runs, without touching its pipeline. Producers publish from any
// thread; sinks get only the newest frame, on the main thread.
//
// Each frame is converted once, to the size the largest view showing it needs (a sink says how
// large its view is in device pixels): a 4K video in a 960-pixel window costs a 960-pixel frame,
// never a 4K one in memory, in conversion and in the upload to the window.
//
// Two sizes: the full frames the output windows show, and small preview frames for the control
// window's cards, which a producer may publish besides (scaled where it decodes), so that a card
// a few hundred pixels wide never uploads a full-size texture. A preview sink gets the full
// samples for as long as no preview sample has been published, and every plain frame.
//
// Preview samples reach their sinks at most once per slot of the shared clock (previewPeriodNs):
// the cards need not match the video's rate, and since the slots are the same for every hub,
// the players of a show all refresh their cards in the same moment, so the control window draws
// once for all of them. The newest held-back sample is shown once its stream goes quiet (a
// pause). Paused, a card shows the moment the output windows show: when the preview frames
// stopped on another one (the preview branch prerolls on its own), it gets the full frame.
#pragma once

#include "GstPtr.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QPointer>
#include <QSize>
#include <QVideoFrame>

#include <atomic>
#include <memory>

class FrameConverter;
class QVideoSink;

class FrameHub : public QObject {
    Q_OBJECT

public:
    enum class Size { full, preview };
    // One preview frame per slot of this length at most (10 per second).
    static constexpr qint64 previewPeriodNs = 100'000'000;

    // What a view needs of the frames: its size in device pixels, and whether the picture covers
    // it (cropped, or stretched to it) rather than fits inside it. An empty box: the frames as
    // decoded (a view of unknown size).
    struct Fit {
        QSize box;
        bool covers = false;
        bool operator==(const Fit &) const = default;
    };
    // The size a frame of `decoded` pixels is converted to for views of these fits: the smallest
    // that shows it in full detail in each of them, of the same shape and never larger than
    // decoded. `decoded` itself for no views or a view of unknown size.
    static QSize frameSize(QSize decoded, const QList<Fit> &fits);

    explicit FrameHub(QObject *parent = nullptr);
    ~FrameHub() override;

    // Main thread. A sink is held weakly: one that is destroyed simply drops out. A new sink
    // gets the current frame of its size at once. Adding a known sink again changes its size and
    // fit; a view that grew gets the current frame again at its new size.
    void addSink(QVideoSink *sink, Size size, Fit fit);
    void addSink(QVideoSink *sink, Size size = Size::full) { addSink(sink, size, Fit()); }
    void removeSink(QVideoSink *sink);
    int sinkCount() const;

    // Any thread. The newest frame as an image (RGB32 or ARGB32); null before the first frame.
    QImage currentImage() const;
    // Any thread. The newest frame's picture at most `box` large (keeping its shape), converted
    // straight from the decoded frame when there is one; null before the first frame.
    QImage currentImage(QSize box) const;
    // Any thread. The newest decoded full frame (an owned reference); null when the current
    // frame is a plain one or there is none.
    GstMiniPtr<GstSample> currentSample() const;
    // Any thread. The picture of a decoded `sample` at most `box` large, keeping its shape.
    static QImage imageOf(GstSample *sample, QSize box);
    // Any thread. The newest full frame's time in its stream, in microseconds; -1 when unknown
    // or before the first frame.
    qint64 currentTimeUs() const;
    // Any thread. The newest frame; invalid before the first frame.
    QVideoFrame currentFrame() const;
    // Any thread. Frames published so far (one per decoded frame that reached the sink).
    quint64 frameCount() const { return m_frameCount.load(); }
    // Any thread. The clock time at which the first frame played (not prerolled) since the
    // last reset reached the producer's sink; -1 before it. Deliveries to the sinks coalesce,
    // this does not: it is the figure for how exactly players started together.
    qint64 firstPlayedFrameTime() const { return m_firstPlayed.load(); }
    void resetFirstPlayedFrameTime() { m_firstPlayed.store(-1); }

    // Any thread. Publishes a frame for the sinks of both sizes (a still picture of a player
    // without a live pipeline, a test's frame); `arrivalClockNs` is when it reached the
    // producer's sink.
    void publish(const QVideoFrame &frame, qint64 arrivalClockNs = -1, bool preroll = false);
    // Any thread. Publishes a decoded sample of any raw format; it is only converted (to BGRx,
    // BGRA with alpha) when a sink wants it or someone asks for the current frame.
    void publishSample(GstSample *sample, qint64 arrivalClockNs, bool preroll);
    // The producer's thread, for each full-size buffer before its sink waits for the buffer's
    // time: converts the frame now, when sinks want it, so that publishSample() hands it on
    // without converting in the moment it is due.
    void prepareFrame(GstBuffer *buffer, GstCaps *caps);
    // Any thread. Publishes a small BGRA/BGRx sample for the preview sinks; `arrivalClockNs`
    // (when it reached the producer's sink) picks its slot. A prerolled sample is always shown.
    void publishPreviewSample(GstSample *sample, qint64 arrivalClockNs, bool preroll);
    // Any thread. Whether a producer publishes preview frames (from its first one on).
    bool hasPreviewStream() const { return m_previewStream.load(); }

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
        // A new frame from the producer (false: the current one again, at another size).
        bool announce = true;
    };
    // The newest frame of one size (its sample an owned reference, or the frame alone) and
    // what waits for delivery.
    struct Stream {
        GstSample *sample = nullptr;
        mutable QVideoFrame frame;
        qint64 timeUs = -1;   // the newest frame's stream time, -1 when unknown
        bool preroll = false; // the newest frame is one shown while paused
        Pending pending;
    };
    struct Sink {
        QPointer<QVideoSink> sink;
        Size size = Size::full;
        Fit fit;
    };

    // Any thread. Every way of publishing meets here; `sample` is null for a plain frame.
    void store(Stream &stream, const QVideoFrame &frame, GstSample *sample, qint64 arrivalClockNs, bool preroll);
    // A full-size frame converted ahead by prepareFrame(), for its buffer.
    struct Prepared {
        const GstBuffer *buffer = nullptr;
        QVideoFrame frame;
    };

    // Any thread: converts a sample of `stream` when one of `wanting` sinks is there.
    QVideoFrame convertIfWanted(const Stream &stream, GstSample *sample, const std::atomic<int> &wanting);
    // Any thread: the sample's picture as a frame the views of `size` take, with its times.
    QVideoFrame frameOf(GstSample *sample, Size size) const;
    // Any thread: what the views of `size` need now.
    QList<Fit> fits(Size size) const;
    // Main thread: the current full frame converted again when a view grew past it.
    void refit();
    void deliver();
    // m_mutex held by `lock`: one delivery on the main thread, unless one is on its way
    // already (then the lock stays held).
    void queueDelivery(QMutexLocker<QMutex> &lock);
    // Main thread: shows a held-back preview sample once no newer one came for a period.
    void settlePreview();
    // Main thread: the sinks of each size counted again after a change of the list.
    void countSinks();
    QVideoFrame frameLocked(const Stream &stream) const;
    // m_mutex held: the current full frame at the preview sinks' size.
    QVideoFrame previewOfFullLocked() const;
    // Main thread, m_mutex held: what the preview sinks show while a preview stream exists;
    // invalid when they keep what they have. `newPreview`: a preview sample is to be shown.
    QVideoFrame previewFrameLocked(bool newPreview) const;
    static void reset(Stream &stream);

    mutable QMutex m_mutex;
    // One per size, so that neither is made again for every frame of the other.
    const std::unique_ptr<FrameConverter> m_converter;
    const std::unique_ptr<FrameConverter> m_previewConverter;
    // What the views of each size need; written on the main thread, read by the producer.
    mutable QMutex m_fitMutex;
    QList<Fit> m_fullFits;
    QList<Fit> m_previewFits;
    // Guarded by m_mutex.
    Stream m_full;
    Stream m_preview;
    Prepared m_prepared;
    // The full frame at the preview sinks' size, for cards paused on the output's moment.
    mutable QVideoFrame m_previewOfFull;
    mutable const GstBuffer *m_previewOfFullBuffer = nullptr;
    bool m_deliveryQueued = false;
    // The slot of the last preview sample shown; a sample kept back since, and when it came.
    qint64 m_previewSlot = -1;
    bool m_previewHeld = false;
    qint64 m_previewHeldArrival = -1;
    bool m_previewSettleQueued = false;

    QList<Sink> m_sinks;        // main thread only
    QTimer m_previewSettle;     // main thread only
    QVideoFrame m_previewShown; // main thread only: the frame the preview sinks got last
    // Sinks that take full frames (preview sinks too while there is no preview stream), and
    // sinks that take preview frames.
    std::atomic<int> m_fullSinks{0};
    std::atomic<int> m_previewSinks{0};
    std::atomic<bool> m_previewStream{false};
    std::atomic<quint64> m_frameCount{0};
    std::atomic<qint64> m_firstPlayed{-1};
};
