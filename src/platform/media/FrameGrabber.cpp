#include "FrameGrabber.h"

#include "FileStamp.h"
#include "GrabPipeline.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>

struct GrabTarget {
    int index = 0;       // in the request
    double requested = 0;
    double time = 0;     // what is looked for
};

namespace {

// Lists shorter than this stay on one pipeline: opening another costs more than it saves.
constexpr int minTimesPerPipeline = 8;
// The decoded pixels that the pipelines of one list may hold between them: each keeps a few
// frames of the video's full size in its decoder, so four share a 1080p list, one takes a 4K one.
constexpr qint64 pixelBudget = qint64(4) * 1920 * 1080;
// What one seek costs beyond its decoding (flush, decoder restart), counted in seconds of
// video decoded; a rough figure from 1080p H.264.
constexpr double seekOverheadSeconds = 0.2;

int defaultPipelines()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// How many of at most `wanted` pipelines a video of `size` gets.
int pipelinesFor(QSize size, int wanted)
{
    if (size.isEmpty())
        return wanted;
    return int(std::clamp<qint64>(pixelBudget / (qint64(size.width()) * size.height()), 1, wanted));
}

// Share `c` of `count` contiguous shares of `targets`.
QList<GrabTarget> shareOf(const QList<GrabTarget> &targets, int c, int count)
{
    const qsizetype from = targets.size() * c / count;
    const qsizetype to = targets.size() * (c + 1) / count;
    return targets.mid(from, to - from);
}

double sanitized(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

} // namespace

// What the workers share with the grabber; they hold it, so it outlives a grabber that waits
// for them.
struct FrameGrabber::Shared {
    struct Entry {
        QString key;
        FileStamp stamp;
        std::unique_ptr<GrabPipeline> pipeline;
        QElapsedTimer unused; // since it was checked in
    };

    QObject *receiver = nullptr; // the grabber; it waits for the workers before it goes
    int capacity = 3;
    std::atomic<bool> shuttingDown{false};

    mutable QMutex mutex;
    std::list<Entry> cache; // most recently used first; one entry per file

    // A prerolled pipeline of the file, from the cache or opened now (prerolled within `box`);
    // the caller owns it.
    std::unique_ptr<GrabPipeline> checkOut(const QString &key, const FileStamp &stamp, QSize box,
                                           const GrabPipeline::StopCheck &stopped, QString *error)
    {
        std::unique_ptr<GrabPipeline> stale;
        {
            QMutexLocker lock(&mutex);
            auto it = std::find_if(cache.begin(), cache.end(), [&](const Entry &e) { return e.key == key; });
            if (it != cache.end()) {
                std::unique_ptr<GrabPipeline> pipeline = std::move(it->pipeline);
                const bool current = it->stamp == stamp;
                cache.erase(it);
                if (current)
                    return pipeline;
                stale = std::move(pipeline); // the file changed: torn down outside the lock
            }
        }
        stale.reset();
        return GrabPipeline::open(key, box, stopped, error);
    }

    void checkIn(const QString &key, const FileStamp &stamp, std::unique_ptr<GrabPipeline> pipeline)
    {
        std::list<Entry> dropped;
        if (pipeline && pipeline->isUsable() && !shuttingDown.load()) {
            QMutexLocker lock(&mutex);
            const bool held = std::any_of(cache.begin(), cache.end(), [&](const Entry &e) { return e.key == key; });
            if (!held) {
                cache.push_front(Entry{key, stamp, std::move(pipeline), {}});
                cache.front().unused.start();
                // A kept pipeline holds a few decoded frames of its video's size: beyond the
                // number of files, large videos are kept within the pixel budget too, the one
                // used last always.
                while (int(cache.size()) > capacity || (cache.size() > 1 && cachedPixels() > pixelBudget)) {
                    dropped.push_back(std::move(cache.back()));
                    cache.pop_back();
                }
            }
        }
        // Pipelines are torn down here, outside the lock (that joins their threads).
    }

    // Decoded pixels of a frame of every kept pipeline's video; the mutex is held.
    qint64 cachedPixels() const
    {
        qint64 pixels = 0;
        for (const Entry &entry : cache) {
            const QSize size = entry.pipeline->presentationSize();
            pixels += qint64(size.width()) * size.height();
        }
        return pixels;
    }

    // Lets go of the pipelines unused for `idleMs`; true while others are still kept.
    bool dropIdle(int idleMs)
    {
        std::list<Entry> dropped; // torn down after the lock is released
        QMutexLocker lock(&mutex);
        for (auto it = cache.begin(); it != cache.end();) {
            auto entry = it++;
            if (entry->unused.hasExpired(idleMs))
                dropped.splice(dropped.end(), cache, entry);
        }
        return !cache.empty();
    }

    void clear()
    {
        std::list<Entry> dropped;
        QMutexLocker lock(&mutex);
        dropped.swap(cache);
    }
};

struct FrameGrabber::Request {
    quint64 number = 0;
    GrabOptions options;
    QPointer<QObject> context;
    FrameHandler onFrame;
    DoneHandler onDone;
    std::atomic<bool> cancelled{false};
    std::atomic<int> chunksLeft{0};
};

namespace {

// Runs on a worker (or the caller of frameNow). Hands every target a picture or an error,
// unless stopped.
void grabTargets(const FrameGrabber::FrameHandler &deliver, const QList<GrabTarget> &targets,
                 const GrabOptions &options, const GrabPipeline::StopCheck &stopped,
                 const std::function<std::unique_ptr<GrabPipeline>(QString *error)> &checkOut,
                 const std::function<void(std::unique_ptr<GrabPipeline>)> &checkIn)
{
    auto hand = [&](const GrabTarget &target, const GrabPipeline::Picture &picture) {
        GrabbedFrame frame;
        frame.index = target.index;
        frame.requestedTime = target.requested;
        frame.time = picture.time;
        frame.image = picture.image;
        frame.error = picture.error;
        deliver(frame);
    };
    auto failAll = [&](int from, const QString &error) {
        GrabPipeline::Picture missing;
        missing.error = error;
        for (int i = from; i < targets.size(); ++i)
            hand(targets[i], missing);
    };

    QString error;
    std::unique_ptr<GrabPipeline> pipeline = checkOut(&error);
    if (!pipeline) {
        if (!stopped())
            failAll(0, error);
        return;
    }
    pipeline->setBox(options.box);

    // A time past the last frame asks for the last frame: look for the middle of it.
    const double duration = pipeline->duration();
    const double lastFrame = std::max(0.0, duration - pipeline->frameDuration() / 2);
    QList<GrabTarget> wanted = targets;
    if (duration > 0) {
        for (GrabTarget &target : wanted)
            target.time = std::min(target.time, lastFrame);
    }

    const double tolerance = sanitized(options.tolerance);
    const double frameDuration = pipeline->frameDuration();
    // A little slack for timestamps rounded to the container's time base.
    const double slack = 0.001;

    // The frame shown at `time`. A stream whose video ends before the duration the file gives
    // (sound running on, say) has nothing there: then the nearest earlier frame is taken.
    auto exactFrame = [&](double time) {
        GrabPipeline::Picture picture = pipeline->frameAt(time, stopped);
        for (double back : {frameDuration, 4 * frameDuration, 0.5, 2.0, 8.0}) {
            if (!picture.pastEnd || time - back < 0 || !pipeline->isUsable() || stopped())
                break;
            picture = pipeline->frameAt(time - back, stopped);
        }
        return picture;
    };

    int next = 0;
    bool onePass = options.strategy == GrabOptions::Strategy::onePass;
    while (!onePass && next < wanted.size() && !stopped() && pipeline->isUsable()) {
        const GrabTarget &target = wanted[next];
        auto near = [&](const GrabPipeline::Picture &p) {
            return p.ok() && std::abs(p.time - target.time) <= tolerance + slack;
        };
        const GrabPipeline::Picture before = pipeline->keyFrame(target.time, GrabPipeline::Side::before, stopped);
        if (near(before)) {
            hand(target, before);
            ++next;
            continue;
        }
        if (tolerance > 0 && pipeline->isUsable() && !stopped()) {
            const GrabPipeline::Picture after = pipeline->keyFrame(target.time, GrabPipeline::Side::after, stopped);
            if (near(after)) {
                hand(target, after);
                ++next;
                continue;
            }
        }
        if (!pipeline->isUsable() || stopped())
            break;
        if (options.strategy == GrabOptions::Strategy::automatic && before.ok()) {
            // No key frame within the tolerance: an exact seek decodes from the key frame
            // before. Once the rest would cost more that way than decoding straight through,
            // take it in one pass.
            const double decodeBack = std::max(0.0, target.time - before.time);
            const int remaining = int(wanted.size()) - next;
            const double perSeek = std::max(decodeBack - tolerance, frameDuration) + seekOverheadSeconds;
            const double passLength = wanted.back().time - target.time + decodeBack;
            if (remaining > 1 && remaining * perSeek > passLength) {
                onePass = true;
                break;
            }
        }
        // The earliest frame within the tolerance decodes least.
        const double earliest = std::max(0.0, std::min(target.time, target.time - tolerance + frameDuration));
        GrabPipeline::Picture picture = exactFrame(earliest);
        if (!picture.ok() && earliest < target.time && pipeline->isUsable() && !stopped())
            picture = exactFrame(target.time);
        if (stopped())
            break;
        hand(target, picture);
        ++next;
    }
    if (onePass && next < wanted.size() && !stopped()) {
        QList<double> times;
        for (int i = next; i < wanted.size(); ++i)
            times.append(wanted[i].time);
        QList<int> pastEnd;
        pipeline->framesAt(times, stopped, [&](int i, const GrabPipeline::Picture &picture) {
            if (picture.pastEnd)
                pastEnd.append(next + i);
            else
                hand(wanted[next + i], picture);
        });
        for (int i : std::as_const(pastEnd)) {
            if (stopped())
                break;
            hand(wanted[i], exactFrame(wanted[i].time));
        }
        next = int(wanted.size());
    }
    if (next < wanted.size() && !stopped())
        failAll(next, QStringLiteral("This format can’t be played"));
    checkIn(std::move(pipeline));
}

} // namespace

FrameGrabber::FrameGrabber(QObject *parent, int cachedFiles, int idleMs)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_idleMs(std::max(idleMs, 1))
{
    m_idleCheck.setInterval(std::max(m_idleMs / 2, 1));
    connect(&m_idleCheck, &QTimer::timeout, this, &FrameGrabber::dropIdle);
    // GStreamer starts with the first grab's pipeline (GrabPipeline starts it), not here: made
    // at launch, a grabber would read the plugin registry before the control window is drawn.
    m_shared->receiver = this;
    m_shared->capacity = std::max(1, cachedFiles);
    m_pool.setMaxThreadCount(defaultPipelines() + 1);
}

FrameGrabber::~FrameGrabber()
{
    m_shared->shuttingDown.store(true);
    m_idleCheck.stop();
    for (const std::shared_ptr<Request> &request : std::as_const(m_requests))
        request->cancelled.store(true);
    m_requests.clear();
    m_pool.waitForDone();
    m_shared->clear();
}

quint64 FrameGrabber::requestFrames(const QString &path, const QList<double> &times, const GrabOptions &options,
                                    QObject *context, FrameHandler onFrame, DoneHandler onDone)
{
    auto request = std::make_shared<Request>();
    request->number = m_nextRequest++;
    request->options = options;
    request->context = context;
    request->onFrame = std::move(onFrame);
    request->onDone = std::move(onDone);
    m_requests.insert(request->number, request);

    if (times.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, request] { finishRequest(request); }, Qt::QueuedConnection);
        return request->number;
    }

    QList<GrabTarget> targets;
    targets.reserve(times.size());
    for (int i = 0; i < times.size(); ++i)
        targets.append(GrabTarget{i, times[i], sanitized(times[i])});
    std::stable_sort(targets.begin(), targets.end(),
                     [](const GrabTarget &a, const GrabTarget &b) { return a.time < b.time; });

    int pipelines = options.pipelines > 0 ? options.pipelines : defaultPipelines();
    pipelines = std::clamp(int(targets.size()) / minTimesPerPipeline, 1, pipelines);
    request->chunksLeft.store(1);
    startChunk(request, QFileInfo(path).absoluteFilePath(), targets, pipelines);
    return request->number;
}

void FrameGrabber::startChunk(const std::shared_ptr<Request> &request, const QString &key,
                              const QList<GrabTarget> &chunk, int spread)
{
    std::shared_ptr<Shared> shared = m_shared;
    m_pool.start([this, shared, request, chunk, key, spread] {
        auto stopped = [&] { return request->cancelled.load() || shared->shuttingDown.load(); };
        auto deliver = [&](const GrabbedFrame &frame) {
            if (stopped())
                return;
            QMetaObject::invokeMethod(
                shared->receiver,
                [request, frame] {
                    if (!request->cancelled.load() && request->context && request->onFrame)
                        request->onFrame(frame);
                },
                Qt::QueuedConnection);
        };
        QString statError;
        const std::optional<FileStamp> stamp = FileStamp::of(key, &statError);
        auto checkOut = [&](QString *error) -> std::unique_ptr<GrabPipeline> {
            if (!stamp) {
                *error = statError;
                return nullptr;
            }
            return shared->checkOut(key, *stamp, request->options.box, stopped, error);
        };

        // A list to be shared: this worker opens the file first and learns the picture's size,
        // then hands shares of the list to as many more pipelines as that size allows.
        QList<GrabTarget> mine = chunk;
        std::unique_ptr<GrabPipeline> opened;
        QString openError;
        if (spread > 1) {
            opened = checkOut(&openError);
            const int pipelines = opened ? pipelinesFor(opened->presentationSize(), spread) : 1;
            if (pipelines > 1 && !stopped()) {
                request->chunksLeft.fetch_add(pipelines - 1);
                for (int c = 1; c < pipelines; ++c)
                    startChunk(request, key, shareOf(chunk, c, pipelines), 1);
                mine = shareOf(chunk, 0, pipelines);
            }
        }
        grabTargets(
            deliver, mine, request->options, stopped,
            [&](QString *error) -> std::unique_ptr<GrabPipeline> {
                if (spread <= 1)
                    return checkOut(error);
                if (!opened)
                    *error = openError;
                return std::move(opened);
            },
            [&](std::unique_ptr<GrabPipeline> pipeline) {
                if (stamp)
                    shared->checkIn(key, *stamp, std::move(pipeline));
            });
        if (request->chunksLeft.fetch_sub(1) == 1 && !shared->shuttingDown.load()) {
            QMetaObject::invokeMethod(
                shared->receiver, [this, request] { finishRequest(request); }, Qt::QueuedConnection);
        }
    });
}

void FrameGrabber::watchIdle()
{
    if (!m_idleCheck.isActive() && !m_shared->shuttingDown.load())
        m_idleCheck.start();
}

void FrameGrabber::dropIdle()
{
    if (cachedPipelineCount() == 0) {
        m_idleCheck.stop();
        return;
    }
    // Tearing a pipeline down joins its threads: on a worker, never here.
    m_pool.start([shared = m_shared, idleMs = m_idleMs] { shared->dropIdle(idleMs); });
}

void FrameGrabber::finishRequest(const std::shared_ptr<Request> &request)
{
    watchIdle();
    m_requests.remove(request->number);
    if (!request->cancelled.load() && request->context && request->onDone)
        request->onDone();
}

void FrameGrabber::cancel(quint64 request)
{
    if (std::shared_ptr<Request> found = m_requests.take(request))
        found->cancelled.store(true);
}

GrabbedFrame FrameGrabber::frameNow(const QString &path, double seconds, const GrabOptions &options)
{
    GrabbedFrame result;
    const QString key = QFileInfo(path).absoluteFilePath();
    QString error;
    const std::optional<FileStamp> stamp = FileStamp::of(key, &error);
    std::shared_ptr<Shared> shared = m_shared;
    auto stopped = [&] { return shared->shuttingDown.load(); };
    GrabOptions single = options;
    single.strategy = GrabOptions::Strategy::seekEach;
    grabTargets([&](const GrabbedFrame &frame) { result = frame; }, {GrabTarget{0, seconds, sanitized(seconds)}},
                single, stopped,
                [&](QString *why) -> std::unique_ptr<GrabPipeline> {
                    if (!stamp) {
                        *why = error;
                        return nullptr;
                    }
                    return shared->checkOut(key, *stamp, options.box, stopped, why);
                },
                [&](std::unique_ptr<GrabPipeline> pipeline) {
                    if (stamp)
                        shared->checkIn(key, *stamp, std::move(pipeline));
                });
    QMetaObject::invokeMethod(this, &FrameGrabber::watchIdle, Qt::QueuedConnection);
    if (!result.ok() && result.error.isEmpty())
        result.error = QStringLiteral("Cancelled");
    result.requestedTime = seconds;
    result.index = 0;
    return result;
}

void FrameGrabber::stopWaiting()
{
    m_shared->shuttingDown.store(true);
}

int FrameGrabber::cachedPipelineCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return int(m_shared->cache.size());
}
