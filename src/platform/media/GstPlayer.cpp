#include "GstPlayer.h"

#include "AudioOutputBin.h"
#include "DecoderThreads.h"
#include "DemuxerTask.h"
#include "DeliveredStreams.h"
#include "FileStamp.h"
#include "FrameHub.h"
#include "GstPtr.h"
#include "MediaInspector.h"
#include "MediaRuntime.h"
#include "VideoFlip.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>

// The demuxers of one pipeline, noted on the threads where playbin makes them.
struct GstPlayer::Demuxers {
    std::mutex lock;
    std::vector<GstPtr<GstElement>> elements;

    void add(GstElement *demuxer)
    {
        const std::lock_guard<std::mutex> locked(lock);
        elements.push_back(gstRef(demuxer));
    }

    // A demuxer that gave up without a word (see DemuxerTask) stands with its task paused and not
    // one stream out, which no file that can be played does: that is its failure.
    bool gaveUp()
    {
        const std::lock_guard<std::mutex> locked(lock);
        for (const GstPtr<GstElement> &demuxer : elements) {
            if (DemuxerTask::paused(demuxer.get()) && DemuxerTask::streamCount(demuxer.get()) == 0)
                return true;
        }
        return false;
    }
};

namespace {

const QString fileNotFound = QStringLiteral("File not found");
const QString cannotPlay = QStringLiteral("This format can\u2019t be played");

constexpr double nsPerSecond = 1e9;

// A stream that plays and whose data stopped further than this before the stop of its segment
// ran out (a copy cut short, a file cut or written over while it plays): that is not the video's
// end. Closer than this it is the rounding of a container's durations.
constexpr double lostContentMargin = 0.5;

// Decoded frames waiting before the appsink. The queue gives the appsink a thread of its own
// that converts each frame for the windows and then waits for the clock: the next frames are
// decoded and converted during the lead before a start, so at the start instant no decoding
// competes with the wake-ups of the sinks of other players.
constexpr int queuedFrames = 2;

// The preview branch passes a frame at most this often (stream time): the cards show ten
// frames a second at most, and every frame left out here is one never scaled.
constexpr GstClockTime previewSpacing = 90 * GST_MSECOND;

// Keeps the preview branch to one frame per spacing of stream time; the first frame after a
// new segment (a seek, the preroll) always passes.
struct PreviewGate {
    GstClockTime last = GST_CLOCK_TIME_NONE;

    static GstPadProbeReturn onData(GstPad *, GstPadProbeInfo *info, gpointer data)
    {
        auto *gate = static_cast<PreviewGate *>(data);
        if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
            const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
            if (type == GST_EVENT_SEGMENT || type == GST_EVENT_FLUSH_STOP)
                gate->last = GST_CLOCK_TIME_NONE;
            return GST_PAD_PROBE_OK;
        }
        const GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
            return GST_PAD_PROBE_OK;
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        if (GST_CLOCK_TIME_IS_VALID(gate->last) && pts >= gate->last && pts - gate->last < previewSpacing)
            return GST_PAD_PROBE_DROP;
        gate->last = pts;
        return GST_PAD_PROBE_OK;
    }
    static void release(gpointer data) { delete static_cast<PreviewGate *>(data); }
};

// playbin turns "async" on for the first sink it finds in the video sink it is given, which can
// be the preview sink. A preview sink that takes part in prerolling holds up every pause and
// seek until a frame passes its gate, and a pause from playing may have none on its way: the
// main branch prerolls on a frame it has already and the decoder stops behind its full queue.
// So the preview sink is kept out of prerolling whoever turns it on.
void keepOutOfPreroll(GObject *sink, GParamSpec *, gpointer)
{
    gboolean async = FALSE;
    g_object_get(sink, "async", &async, nullptr);
    if (async)
        g_object_set(sink, "async", FALSE, nullptr);
}

// How late a frame may reach the appsink and still be shown: that of GStreamer's video sinks.
constexpr qint64 maxLatenessNs = 20'000'000;

// While a pipeline opens, this often it is looked at for a demuxer that gave up.
constexpr int demuxerCheckMs = 1000;

// An inspection begun again gets twice as long as the last one, up to this.
constexpr int maxInspectionLimitMs = 10 * 60 * 1000;

// What the "element-setup" handler of one pipeline feeds: the record of what the demuxer
// delivered, and the demuxers themselves.
struct ElementWatch {
    std::shared_ptr<DeliveredStreams> delivered;
    std::shared_ptr<GstPlayer::Demuxers> demuxers;
};

// Every element playbin makes, decoders and the demuxer included, passes here before it runs.
void onElementSetup(GstElement *, GstElement *element, gpointer data)
{
    DecoderThreads::bound(element);
    const auto *watch = static_cast<const ElementWatch *>(data);
    if (DemuxerTask::isDemuxer(element)) {
        watch->delivered->watch(element);
        watch->demuxers->add(element);
    }
}

// Owned outright (the floating reference sunk); a bin that takes the element adds its own.
GstPtr<GstElement> makeElement(const char *factory)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element)
        qCWarning(lcMedia) << "GStreamer element missing:" << factory;
    return GstPtr<GstElement>(element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr);
}

} // namespace

// What the GStreamer threads reach: the player and its hub, until the player goes away. The
// streaming threads hold the read lock while they use them; the destructor takes the write
// lock to cut them off, so no callback ever touches a player that is being destroyed.
// A lock of the relay's own: a contended QReadWriteLock keeps its waiters in a free list that Qt
// holds for the whole process and destroys with the other statics at exit, while a pipeline on
// its way to NULL may still be streaming into this relay.
struct GstPlayer::Relay {
    std::shared_mutex lock;
    GstPlayer *player = nullptr;
    FrameHub *hub = nullptr;
    GstElement *pipeline = nullptr;
    std::shared_ptr<AudioOutputBin> audio;
    // What the demuxer delivered, per stream: judges where the data of an ended stream stopped.
    std::shared_ptr<DeliveredStreams> delivered;
    quint64 generation = 0;
    // The stream time, in microseconds, up to which the newest full frame handed to the hub, or
    // the newest gap in the picture, reaches; -1 before the first.
    std::atomic<qint64> shownUntilUs{-1};

    // GStreamer callbacks. Bus messages hop to the main thread; frames go to the hub, which
    // hops by itself.
    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer data);
    static GstFlowReturn onPreroll(GstAppSink *sink, gpointer data);
    static GstFlowReturn onSample(GstAppSink *sink, gpointer data);
    static GstFlowReturn onPreviewPreroll(GstAppSink *sink, gpointer data);
    static GstFlowReturn onPreviewSample(GstAppSink *sink, gpointer data);
    static GstPadProbeReturn onFullBuffer(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static GstPadProbeReturn onPictureGap(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static void release(gpointer data) { delete static_cast<std::shared_ptr<Relay> *>(data); }
    static Relay *from(gpointer data) { return static_cast<std::shared_ptr<Relay> *>(data)->get(); }
    void publish(GstSample *sample, bool preroll);
    void publishPreview(GstSample *sample, bool preroll);
};

GstBusSyncReply GstPlayer::Relay::onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    Relay *relay = from(data);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    const bool fromPipeline = GST_MESSAGE_SRC(message) == GST_OBJECT_CAST(relay->pipeline);
    // A failure of the sound output costs the sound only; its bin keeps the error to itself.
    const bool audioFailure = AudioOutputBin::isFailure(message);
    const bool wanted = type == GST_MESSAGE_ERROR || audioFailure
        || (fromPipeline && (type == GST_MESSAGE_ASYNC_DONE || type == GST_MESSAGE_EOS))
        || type == GST_MESSAGE_DURATION_CHANGED;
    if (type == GST_MESSAGE_WARNING) {
        GError *error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        GErrorPtr owned(error);
        qCDebug(lcMedia) << "GStreamer warning:" << (owned ? owned->message : "");
    }
    if (wanted) {
        std::shared_lock guard(relay->lock);
        if (GstPlayer *player = relay->player) {
            std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
            QMetaObject::invokeMethod(player, [self = QPointer(player), held, audioFailure,
                                               generation = relay->generation] {
                if (!self)
                    return;
                if (audioFailure) // main thread from here on
                    self->handleAudioFailure(generation, held.get());
                else
                    self->handleMessage(generation, held.get());
            }, Qt::QueuedConnection);
        }
    }
    // A sync handler that drops a message owns it: the bus lets go of it without freeing it. A
    // message never freed keeps its source alive, and most come from the pipeline itself.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GstPlayer::Relay::publish(GstSample *sample, bool preroll)
{
    if (!sample)
        return;
    GstMiniPtr<GstSample> owned(sample);
    const qint64 arrival = MediaRuntime::clockNow();
    const GstBuffer *buffer = gst_sample_get_buffer(sample);
    const GstSegment *segment = gst_sample_get_segment(sample);
    if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer)) {
        // To the frame's end: a frame shown for long (a slow or variable frame rate) is not late.
        const GstClockTime end = GST_BUFFER_PTS(buffer) + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
        const guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, end);
        if (GST_CLOCK_TIME_IS_VALID(streamTime))
            shownUntilUs.store(qint64(streamTime / 1000));
    }
    std::shared_lock guard(lock);
    if (hub)
        hub->publishSample(sample, arrival, preroll);
}

void GstPlayer::Relay::publishPreview(GstSample *sample, bool preroll)
{
    if (!sample)
        return;
    GstMiniPtr<GstSample> owned(sample);
    const qint64 arrival = MediaRuntime::clockNow();
    std::shared_lock guard(lock);
    if (hub)
        hub->publishPreviewSample(sample, arrival, preroll);
}

GstFlowReturn GstPlayer::Relay::onPreviewPreroll(GstAppSink *sink, gpointer data)
{
    from(data)->publishPreview(gst_app_sink_pull_preroll(sink), true);
    return GST_FLOW_OK;
}

GstFlowReturn GstPlayer::Relay::onPreviewSample(GstAppSink *sink, gpointer data)
{
    from(data)->publishPreview(gst_app_sink_pull_sample(sink), false);
    return GST_FLOW_OK;
}

// Each full-size buffer on its way into the appsink, before the sink waits for its time.
GstPadProbeReturn GstPlayer::Relay::onFullBuffer(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    Relay *relay = from(data);
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    std::shared_lock guard(relay->lock);
    if (relay->hub && caps)
        relay->hub->prepareFrame(GST_PAD_PROBE_INFO_BUFFER(info), caps.get());
    return GST_PAD_PROBE_OK;
}

// A gap in the picture is time with nothing to show, so none shown late: playbin fills the time
// after the last frame with gaps while the sound runs on, until both end together.
GstPadProbeReturn GstPlayer::Relay::onPictureGap(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    GstEvent *gap = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(gap) != GST_EVENT_GAP)
        return GST_PAD_PROBE_OK;
    GstClockTime start = GST_CLOCK_TIME_NONE, duration = GST_CLOCK_TIME_NONE;
    gst_event_parse_gap(gap, &start, &duration);
    GstMiniPtr<GstEvent> segmentEvent(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
    const GstSegment *segment = nullptr;
    if (segmentEvent)
        gst_event_parse_segment(segmentEvent.get(), &segment);
    if (!segment || segment->format != GST_FORMAT_TIME || !GST_CLOCK_TIME_IS_VALID(start))
        return GST_PAD_PROBE_OK;
    const GstClockTime end = start + (GST_CLOCK_TIME_IS_VALID(duration) ? duration : 0);
    // Past the stop of the picture's segment, where the plain conversion gives up.
    guint64 streamTime = 0;
    if (gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, end, &streamTime) == 1)
        from(data)->shownUntilUs.store(qint64(streamTime / 1000));
    return GST_PAD_PROBE_OK;
}

GstFlowReturn GstPlayer::Relay::onPreroll(GstAppSink *sink, gpointer data)
{
    from(data)->publish(gst_app_sink_pull_preroll(sink), true);
    return GST_FLOW_OK;
}

GstFlowReturn GstPlayer::Relay::onSample(GstAppSink *sink, gpointer data)
{
    from(data)->publish(gst_app_sink_pull_sample(sink), false);
    return GST_FLOW_OK;
}

GstPlayer::GstPlayer(const QString &filePath, QObject *parent) : GstPlayer(filePath, Options{}, parent) {}

GstPlayer::GstPlayer(const QString &filePath, Options options, QObject *parent)
    : MediaPlayer(parent), m_filePath(filePath), m_options(options), m_hub(std::make_unique<FrameHub>()),
      m_strand(PipelineStrand::make()), m_needed(options.needed),
      m_inspectionLimitMs(std::max(1, options.inspectionLimitMs))
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setTimerType(Qt::PreciseTimer); // never early: the step's clock decides
    connect(&m_watchdog, &QTimer::timeout, this, &GstPlayer::onWatchdog);
    m_openLimit.setSingleShot(true);
    m_openLimit.setTimerType(Qt::PreciseTimer);
    connect(&m_openLimit, &QTimer::timeout, this, &GstPlayer::onOpenLimit);

    // Only a local regular file is ever handed to GStreamer: a FIFO would block the reader,
    // a device or directory is no video.
    struct stat info {};
    const QByteArray nativePath = QFile::encodeName(filePath);
    QString failure;
    if (filePath.isEmpty() || ::stat(nativePath.constData(), &info) != 0)
        failure = fileNotFound;
    else if (!S_ISREG(info.st_mode))
        failure = cannotPlay;
    else if (!m_options.held && !MediaRuntime::ensureInitialized())
        failure = cannotPlay;

    // From now on, whatever the opening comes to wait on (onOpenLimit()).
    if (failure.isEmpty())
        m_openLimit.start(m_options.openLimitMs);

    if (!failure.isEmpty()) {
        fail(failure);
    } else if (m_options.held) {
        // openHeld() begins.
    } else if (m_needed) {
        goLive();
    } else {
        // Decided once the caller had its say: a player shown right after it was made opens its
        // pipeline instead of being inspected first.
        QMetaObject::invokeMethod(this, [self = QPointer(this)] {
            if (self)
                self->begin();
        }, Qt::QueuedConnection);
    }
    if (m_status == Status::failed) {
        // Told once more after construction, for observers that connect right away.
        QMetaObject::invokeMethod(this, [self = QPointer(this)] {
            if (self)
                emit self->statusChanged(self->m_status);
        }, Qt::QueuedConnection);
    }
}

bool GstPlayer::buildPipeline(const QString &filePath, const Options &options)
{
    GError *uriError = nullptr;
    GCharPtr uri(gst_filename_to_uri(QFile::encodeName(filePath).constData(), &uriError));
    GErrorPtr uriErrorOwned(uriError);
    if (!uri)
        return false;

    // playbin, not playbin3: with GStreamer 1.22 playbin3 now and then swallows the demuxer's
    // error for a truncated MP4 (measured: 3 runs in 6), leaving the player waiting forever.
    GstPtr<GstElement> playbin = makeElement("playbin");
    GstPtr<GstElement> videoBin(GST_ELEMENT(gst_object_ref_sink(gst_bin_new("video-output"))));
    GstPtr<GstElement> flip = makeElement("videoflip");
    GstPtr<GstElement> tee = makeElement("tee");
    GstPtr<GstElement> queue = makeElement("queue");
    GstPtr<GstElement> appsink = makeElement("appsink");
    GstPtr<GstElement> previewQueue = makeElement("queue");
    GstPtr<GstElement> previewScale = makeElement("videoscale");
    GstPtr<GstElement> previewConvert = makeElement("videoconvert");
    GstPtr<GstElement> previewSink = makeElement("appsink");
    GstPtr<GstElement> audioSink = options.makeAudioSink
        ? options.makeAudioSink()
        : makeElement(options.audio == AudioOutput::device ? "autoaudiosink" : "fakesink");
    if (audioSink && !options.makeAudioSink && options.audio == AudioOutput::none)
        g_object_set(audioSink.get(), "sync", TRUE, nullptr); // keeps the audio branch on the clock
    std::shared_ptr<AudioOutputBin> audio = AudioOutputBin::make(std::move(audioSink));
    if (!playbin || !flip || !tee || !queue || !appsink || !previewQueue || !previewScale
        || !previewConvert || !previewSink || !audio)
        return false;

    // The rotation tag of the file turns the picture; frames and size come out as shown. An
    // upright video's frames pass the element untouched.
    gst_util_set_object_arg(G_OBJECT(flip.get()), "video-direction", "auto");
    VideoFlip::passUntilTurned(flip.get());
    // The full frames stay as decoded: the hub converts each one into the frame the windows draw
    // (prepareFrame()), so the pipeline holds no converted copies of its own.
    GstMiniPtr<GstCaps> caps(gst_caps_from_string("video/x-raw"));
    // A frame that comes later than its moment is left out, as a video sink does, and the sink
    // tells the decoder how late it runs, so that it skips frames instead: a player that cannot
    // keep up (a large picture on a busy machine) shows the frame due now, like every other
    // player of the show, never a frame of the past that it would then race through.
    g_object_set(appsink.get(), "caps", caps.get(), "sync", TRUE, "max-buffers", 1u, "drop", TRUE,
                 "enable-last-sample", FALSE, "emit-signals", FALSE, "qos", TRUE, "max-lateness",
                 gint64(maxLatenessNs), nullptr);
    g_object_set(queue.get(), "max-size-buffers", guint(queuedFrames), "max-size-bytes", 0u, "max-size-time",
                 guint64(0), nullptr);

    // The preview branch: the control window's cards are a few hundred pixels wide, so they
    // get frames scaled down here, ahead of their time like the full ones, instead of a
    // full-size texture each. Only the frames a card may show pass its gate (ten a second), and
    // they are scaled on the branch's own thread, behind its queue, so the decoder never waits
    // for them. It never holds the pipeline back: its queue drops new frames rather than
    // block, and its sink takes no part in prerolling (it still shows the prerolled frame).
    GstMiniPtr<GstCaps> previewCaps(gst_caps_from_string(
        "video/x-raw,format=(string)BGRx,width=(int)[16,640],height=(int)[16,640],pixel-aspect-ratio=(fraction)1/1"));
    g_object_set(previewSink.get(), "caps", previewCaps.get(), "sync", TRUE, "async", FALSE, "max-buffers", 1u,
                 "drop", TRUE, "enable-last-sample", FALSE, "emit-signals", FALSE, nullptr);
    g_signal_connect(previewSink.get(), "notify::async", G_CALLBACK(&keepOutOfPreroll), nullptr);
    g_object_set(previewQueue.get(), "max-size-buffers", guint(queuedFrames), "max-size-bytes", 0u,
                 "max-size-time", guint64(0), nullptr);
    gst_util_set_object_arg(G_OBJECT(previewQueue.get()), "leaky", "upstream");

    gst_bin_add_many(GST_BIN(videoBin.get()), flip.get(), tee.get(), queue.get(), appsink.get(),
                     previewQueue.get(), previewScale.get(), previewConvert.get(), previewSink.get(), nullptr);
    if (!gst_element_link_many(flip.get(), tee.get(), queue.get(), appsink.get(), nullptr)
        || !gst_element_link_many(tee.get(), previewQueue.get(), previewScale.get(), previewConvert.get(),
                                  previewSink.get(), nullptr))
        return false;
    GstPtr<GstPad> previewInput(gst_element_get_static_pad(previewQueue.get(), "sink"));
    gst_pad_add_probe(previewInput.get(),
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                                      | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      &PreviewGate::onData, new PreviewGate, &PreviewGate::release);
    GstPtr<GstPad> flipSink(gst_element_get_static_pad(flip.get(), "sink"));
    gst_element_add_pad(videoBin.get(), gst_ghost_pad_new("sink", flipSink.get()));

    // No subtitles, no visualisation; our own bin converts the video.
    gst_util_set_object_arg(G_OBJECT(playbin.get()), "flags", "video+audio+soft-volume+native-video");
    std::shared_ptr<DeliveredStreams> delivered = DeliveredStreams::make();
    m_demuxers = std::make_shared<Demuxers>();
    g_signal_connect_data(playbin.get(), "element-setup", G_CALLBACK(&onElementSetup),
                          new ElementWatch{delivered, m_demuxers},
                          [](gpointer data, GClosure *) { delete static_cast<ElementWatch *>(data); },
                          GConnectFlags(0));
    g_object_set(playbin.get(), "uri", uri.get(), "video-sink", videoBin.get(), "audio-sink", audio->element(),
                 "volume", double(m_volume), "mute", gboolean(m_muted), nullptr);

    // One clock for every player, and the base time is ours: with no start time the pipeline
    // never picks a base time of its own when it goes to PLAYING.
    gst_pipeline_use_clock(GST_PIPELINE(playbin.get()), MediaRuntime::clock());
    gst_element_set_start_time(playbin.get(), GST_CLOCK_TIME_NONE);

    m_pipeline = std::move(playbin);
    m_appsink = appsink.get(); // the pipeline keeps it alive
    // A new pipeline stands at 0 until it is sought elsewhere.
    m_runningTime = 0;
    m_seekTarget = 0;
    m_audioLost = false;

    m_relay = std::make_shared<Relay>();
    m_relay->player = this;
    m_relay->hub = m_hub.get();
    m_relay->pipeline = m_pipeline.get();
    m_relay->audio = std::move(audio);
    m_relay->delivered = std::move(delivered);
    m_relay->generation = ++m_pipelineGeneration;
    if (options.pipelineBuilt)
        options.pipelineBuilt(m_pipeline.get());

    GstPtr<GstBus> bus(gst_element_get_bus(m_pipeline.get()));
    gst_bus_set_sync_handler(bus.get(), &Relay::onBusMessage, new std::shared_ptr<Relay>(m_relay),
                             &Relay::release);

    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &Relay::onPreroll;
    callbacks.new_sample = &Relay::onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(m_appsink), &callbacks, new std::shared_ptr<Relay>(m_relay),
                               &Relay::release);
    GstPtr<GstPad> appsinkPad(gst_element_get_static_pad(m_appsink, "sink"));
    gst_pad_add_probe(appsinkPad.get(), GST_PAD_PROBE_TYPE_BUFFER, &Relay::onFullBuffer,
                      new std::shared_ptr<Relay>(m_relay), &Relay::release);
    gst_pad_add_probe(appsinkPad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Relay::onPictureGap,
                      new std::shared_ptr<Relay>(m_relay), &Relay::release);
    GstAppSinkCallbacks previewCallbacks{};
    previewCallbacks.new_preroll = &Relay::onPreviewPreroll;
    previewCallbacks.new_sample = &Relay::onPreviewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(previewSink.get()), &previewCallbacks, new std::shared_ptr<Relay>(m_relay),
                               &Relay::release);
    return true;
}

GstPlayer::~GstPlayer()
{
    m_watchdog.stop();
    releasePipeline();
    // Everyone who waits on this player hears that it is gone, after it has gone.
    for (auto *waiting : {&m_seekCompletions, &m_nextSeekCompletions, &m_prerollWaiters})
        for (Completion &done : *waiting)
            finishLater(std::move(done), false);
}

bool GstPlayer::audioDeviceAvailable()
{
    if (!MediaRuntime::ensureInitialized())
        return false;
    GstElement *made = gst_element_factory_make("autoaudiosink", nullptr);
    if (!made)
        return false;
    GstPtr<GstElement> sink(GST_ELEMENT(gst_object_ref_sink(made)));
    bool device = false;
    if (gst_element_set_state(sink.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        // autoaudiosink falls back to a fake sink of its own when no real one opens.
        GstIterator *children = gst_bin_iterate_elements(GST_BIN(sink.get()));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
            auto *child = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory *factory = gst_element_get_factory(child);
            const gchar *name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
            device = device || (g_strcmp0(name, "fakesink") != 0 && g_strcmp0(name, "fakeaudiosink") != 0);
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(children);
    }
    gst_element_set_state(sink.get(), GST_STATE_NULL);
    return device;
}

void GstPlayer::setVolume(float volume)
{
    m_volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (m_pipeline)
        g_object_set(m_pipeline.get(), "volume", double(m_volume), nullptr);
}

void GstPlayer::setMuted(bool muted)
{
    m_muted = muted;
    if (m_pipeline)
        g_object_set(m_pipeline.get(), "mute", gboolean(muted), nullptr);
}

qint64 GstPlayer::clockNow() const
{
    return MediaRuntime::clockNow();
}

double GstPlayer::currentTime() const
{
    if (m_nextSeek)
        return *m_nextSeek;
    if (m_async == AsyncStep::seek)
        return m_seekTarget;
    if (m_atEnd)
        return m_duration;
    if (!m_pipeline)
        return m_restPosition;
    gint64 position = 0;
    // A length that is an estimate can be shorter than what plays: the time stops at it until
    // the end tells the real one.
    if (m_status == Status::ready && m_async != AsyncStep::open
        && gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &position) && position >= 0)
        return m_duration > 0 ? std::min(double(position) / nsPerSecond, m_duration) : double(position) / nsPerSecond;
    return m_seekTarget;
}

double GstPlayer::shownTime() const
{
    const qint64 shownUntil = m_pipeline && m_relay ? m_relay->shownUntilUs.load() : -1;
    return shownUntil >= 0 ? double(shownUntil) / 1e6 : currentTime();
}

// ---- Keeping a pipeline or not ----------------------------------------------------------------

void GstPlayer::setNeeded(bool needed)
{
    m_needed = needed;
    if (needed)
        goLive();
    else
        scheduleSettle();
}

void GstPlayer::openHeld(AudioOutput audio)
{
    if (!m_options.held)
        return;
    m_options.held = false;
    m_options.audio = audio;
    if (m_status == Status::failed)
        return;
    if (!MediaRuntime::ensureInitialized()) {
        fail(cannotPlay);
        return;
    }
    // What was asked while held: a shown player, a start, a preroll or a seek needs the pipeline.
    if (m_needed || m_wantPlaying || m_pendingStartAt || !m_prerollWaiters.empty()) {
        goLive();
        // A seek asked meanwhile is made as on a pipeline that had been open then (an accurate
        // one, also to 0, where a pipeline left alone shows the file's first frame time).
        if (m_pipeline && m_seekWhileHeld && !m_nextSeek)
            m_nextSeek = m_restPosition;
        m_seekWhileHeld = false;
        pump();
    } else {
        begin();
    }
}

void GstPlayer::begin()
{
    if (m_options.held || m_pipeline || m_status != Status::unknown || m_inspecting)
        return;
    m_inspecting = true;
    MediaInspector::inspect(m_filePath, stillBox, m_inspectionLimitMs, this, [this](const MediaInspector::Facts &facts) {
        if (facts.late)
            inspectionLate();
        else
            inspected(facts.error, facts.duration, facts.presentationSize, facts.still);
    });
}

// The inspection did not open the file within its limit: slowness, as a pipeline's step that
// passes its limit. The player stays unknown and looks again, unless a pipeline opened meanwhile
// (its own answer then decides). Each look gets twice as long as the last: on a machine that
// needs longer than one limit to open a file, looks of the same length would fail for ever.
// Whether the player says that it is stalled is the opening's limit's to decide (onOpenLimit()).
void GstPlayer::inspectionLate()
{
    m_inspecting = false;
    if (m_status != Status::unknown || m_pipeline)
        return;
    m_inspectionLimitMs = std::min(maxInspectionLimitMs / 2, m_inspectionLimitMs) * 2;
    qCWarning(lcMedia) << "no answer from GStreamer for" << m_filePath << "while inspecting it - looking again for"
                       << m_inspectionLimitMs << "ms";
    begin();
}

void GstPlayer::inspected(const QString &error, double duration, QSize size, const QImage &still)
{
    m_inspecting = false;
    if (m_status != Status::unknown)
        return; // a pipeline opened meanwhile and knows better
    if (!error.isEmpty()) {
        if (m_pipeline)
            return; // the pipeline decides
        fail(error);
        return;
    }
    m_duration = duration;
    m_presentationSize = size;
    if (!m_pipeline)
        m_restPosition = withinLength(m_restPosition);
    if (!m_pipeline && !still.isNull())
        m_hub->publishImage(still);
    // The opening ends here, and its stall with it; a stall of a pipeline's step ends with its
    // answer.
    const bool wasStalled = !m_pipeline && std::exchange(m_stalled, false);
    m_status = Status::ready;
    const QPointer<GstPlayer> self(this);
    emit statusChanged(m_status);
    if (wasStalled && self)
        emit stalledChanged();
}

void GstPlayer::goLive()
{
    if (m_options.held || m_pipeline || m_status == Status::failed)
        return;
    if (!buildPipeline(m_filePath, m_options)) {
        fail(cannotPlay);
        return;
    }
    expectAsync(AsyncStep::open);
    // The new pipeline prerolls at the start; a player that stood elsewhere goes back there.
    if (m_status == Status::ready && !m_nextSeek && m_restPosition > 0) {
        m_nextSeek = withinLength(m_restPosition);
        m_atEnd = false;
    }
    auto pipeline = std::make_shared<GstPtr<GstElement>>(gstRef(m_pipeline.get()));
    m_strand->post([pipeline, self = QPointer(this), generation = m_pipelineGeneration] {
        const GstStateChangeReturn result = gst_element_set_state(pipeline->get(), GST_STATE_PAUSED);
        pipeline->reset();
        QObject *application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(application, [self, generation, result] {
            if (self)
                self->openReported(generation, int(result));
        }, Qt::QueuedConnection);
    });
}

void GstPlayer::openReported(quint64 generation, int result)
{
    if (generation != m_pipelineGeneration || m_status == Status::failed || m_async != AsyncStep::open)
        return;
    if (result == GST_STATE_CHANGE_FAILURE)
        fail(FileStamp::failureOf(m_filePath, cannotPlay));
    else if (result != GST_STATE_CHANGE_ASYNC)
        handleAsyncDone(); // paused at once: no ASYNC_DONE will come
}

// A position asked before the length was known (while held or opening) keeps the engine's
// distance from the end once it is.
double GstPlayer::withinLength(double seconds) const
{
    return MediaPlayer::withinLength(seconds, m_duration);
}

void GstPlayer::scheduleSettle()
{
    if (m_settleQueued)
        return;
    m_settleQueued = true;
    // Not at once: a re-layout closes a window and gives the track a new one in one pass.
    QMetaObject::invokeMethod(this, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_settleQueued = false;
        self->settle();
    }, Qt::QueuedConnection);
}

void GstPlayer::settle()
{
    const bool busy = m_async != AsyncStep::none || m_nextSeek || !m_seekCompletions.empty()
        || !m_prerollWaiters.empty() || m_pendingStartAt || m_wantPlaying || m_pipelinePlaying;
    if (m_needed || !m_pipeline || m_status != Status::ready || busy)
        return;
    goIdle();
}

void GstPlayer::goIdle()
{
    m_restPosition = currentTime();
    // The decoder's last frame holds a buffer of the pipeline; a small copy takes its place,
    // converted off the main thread straight from the decoded frame (never a full-size copy).
    auto sample = std::make_shared<GstMiniPtr<GstSample>>(m_hub->currentSample());
    const QImage frame = *sample ? QImage() : m_hub->currentImage();
    releasePipeline();
    if (!*sample && frame.isNull())
        return;
    m_strand->post([sample, frame, self = QPointer(this)] {
        QImage still = *sample ? FrameHub::imageOf(sample->get(), stillBox)
                               : frame.scaled(stillBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        sample->reset();
        QObject *application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(application, [self, still = std::move(still)] {
            if (self && !self->m_pipeline)
                self->m_hub->publishImage(still);
        }, Qt::QueuedConnection);
    });
}

void GstPlayer::releasePipeline()
{
    if (m_relay) {
        std::unique_lock guard(m_relay->lock);
        m_relay->player = nullptr;
        m_relay->hub = nullptr;
    }
    // The pipeline's callbacks keep the relay as long as they may run; the player needs it no
    // longer, and it holds the pipeline's sound output.
    m_relay.reset();
    m_demuxers.reset();
    m_watchdog.stop();
    m_async = AsyncStep::none;
    m_stalled = false; // whoever lets the pipeline go tells the change (fail()) or has none to tell
    m_pipelinePlaying = false;
    m_appsink = nullptr;
    if (!m_pipeline)
        return;
    auto pipeline = std::make_shared<GstPtr<GstElement>>(std::move(m_pipeline));
    m_strand->post([pipeline] {
        gst_element_set_state(pipeline->get(), GST_STATE_NULL);
        pipeline->reset();
    });
}

// ---- Transport --------------------------------------------------------------------------------

void GstPlayer::pause()
{
    m_wantPlaying = false;
    m_pendingStartAt.reset();
    if (m_pipelinePlaying)
        pausePipeline();
    if (!m_needed)
        scheduleSettle();
}

void GstPlayer::play()
{
    if (m_status == Status::failed || m_wantPlaying)
        return;
    m_wantPlaying = true;
    goLive();
    pump();
}

void GstPlayer::startAt(qint64 clockTimeNs)
{
    if (m_status == Status::failed)
        return;
    m_wantPlaying = true;
    m_pendingStartAt = clockTimeNs;
    goLive();
    // A running pipeline is re-based from a paused position.
    if (m_pipelinePlaying)
        pausePipeline();
    pump();
}

void GstPlayer::seekTo(double seconds, Completion done)
{
    if (m_status == Status::failed) {
        finishLater(std::move(done), false);
        return;
    }
    const double target = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    m_atEnd = false;
    m_endReported = false;
    if (!m_pipeline) {
        // Nothing to decode: the position is where the next pipeline starts.
        m_restPosition = target;
        m_seekWhileHeld = m_options.held;
        finishLater(std::move(done), true);
        return;
    }
    // A seek that has not gone out yet is replaced at once; one in flight hears that it was
    // superseded when it lands.
    for (Completion &superseded : std::exchange(m_nextSeekCompletions, {}))
        finishLater(std::move(superseded), false);
    m_nextSeek = target;
    // While GStreamer has not answered the last step the seek waits for that answer; the caller
    // hears at once that it has not landed and goes on without it.
    if (done && m_stalled)
        finishLater(std::move(done), false);
    else if (done)
        m_nextSeekCompletions.push_back(std::move(done));
    // A flushing seek in PLAYING would run against the old base time; pause, seek, and pump()
    // starts again from the new position when the caller still wants it playing.
    if (m_pipelinePlaying)
        pausePipeline();
    pump();
}

void GstPlayer::preroll(Completion done)
{
    if (m_status == Status::failed) {
        finishLater(std::move(done), false);
        return;
    }
    if (!done)
        return;
    // Prerolling belongs to a paused player; a running one has nothing to wait for.
    if (m_wantPlaying) {
        finishLater(std::move(done), false);
        return;
    }
    goLive();
    if (m_stalled) {
        finishLater(std::move(done), false);
        return;
    }
    if (m_status == Status::ready && m_async == AsyncStep::none && !m_nextSeek && !m_pipelinePlaying) {
        finishLater(std::move(done), true);
        return;
    }
    m_prerollWaiters.push_back(std::move(done));
    pump();
}

// Moves on to the next step once GStreamer has finished the last one: a waiting seek first,
// then the waiters for a prerolled position, then a wanted start.
void GstPlayer::pump()
{
    while (m_pipeline && m_status == Status::ready && m_async == AsyncStep::none) {
        if (m_nextSeek) {
            if (m_pipelinePlaying) {
                pausePipeline();
                continue;
            }
            m_seekTarget = *m_nextSeek;
            m_nextSeek.reset();
            m_seekCompletions = std::exchange(m_nextSeekCompletions, {});
            expectAsync(AsyncStep::seek);
            // A flushing seek waits for the streaming threads to let go (measured up to 0.1 s
            // on a loaded machine), so it runs on the strand; its ASYNC_DONE ends the step.
            // A flushing seek starts running time again at 0.
            m_runningTime = 0;
            auto pipeline = std::make_shared<GstPtr<GstElement>>(gstRef(m_pipeline.get()));
            m_strand->post([pipeline, self = QPointer(this), generation = m_pipelineGeneration,
                            position = gint64(std::llround(m_seekTarget * nsPerSecond))] {
                const bool sent = gst_element_seek(pipeline->get(), 1.0, GST_FORMAT_TIME,
                                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                                   GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
                pipeline->reset();
                QObject *application = QCoreApplication::instance();
                if (sent || !application)
                    return;
                QMetaObject::invokeMethod(application, [self, generation] {
                    if (self)
                        self->seekRefused(generation);
                }, Qt::QueuedConnection);
            });
            return;
        }
        if (!m_pipelinePlaying)
            finishAll(m_prerollWaiters, true);
        if (m_pendingStartAt) {
            const qint64 at = *m_pendingStartAt;
            m_pendingStartAt.reset();
            startPipeline(at);
            continue;
        }
        if (m_wantPlaying && !m_pipelinePlaying) {
            startPipeline(MediaRuntime::clockNow());
            continue;
        }
        return;
    }
}

void GstPlayer::seekRefused(quint64 generation)
{
    if (generation != m_pipelineGeneration || m_async != AsyncStep::seek)
        return;
    qCWarning(lcMedia) << "seek refused:" << m_filePath << m_seekTarget;
    m_async = AsyncStep::none;
    m_watchdog.stop();
    const bool wasStalled = std::exchange(m_stalled, false);
    std::vector<Completion> refused = std::exchange(m_seekCompletions, {});
    const QPointer<GstPlayer> self(this);
    pump();
    finishAll(refused, false);
    if (wasStalled && self)
        emit stalledChanged();
}

void GstPlayer::startPipeline(qint64 clockTimeNs)
{
    // The paused position is at m_runningTime; it is shown at clockTimeNs.
    gst_element_set_base_time(m_pipeline.get(), GstClockTime(clockTimeNs - m_runningTime));
    m_pipelinePlaying = true;
    m_wantPlaying = true;
    m_atEnd = false;
    m_endReported = false;
    m_hub->resetFirstPlayedFrameTime();

    const GstStateChangeReturn result = gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
    if (result == GST_STATE_CHANGE_FAILURE)
        fail(FileStamp::failureOf(m_filePath, cannotPlay));
    else if (result == GST_STATE_CHANGE_ASYNC)
        expectAsync(AsyncStep::stateChange);
}

void GstPlayer::pausePipeline()
{
    const qint64 elapsed = MediaRuntime::clockNow() - qint64(gst_element_get_base_time(m_pipeline.get()));
    m_runningTime = std::max<qint64>(0, elapsed);
    m_pipelinePlaying = false;
    const GstStateChangeReturn result = gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
    if (result == GST_STATE_CHANGE_FAILURE)
        fail(FileStamp::failureOf(m_filePath, cannotPlay));
    else if (result == GST_STATE_CHANGE_ASYNC && m_async == AsyncStep::none)
        expectAsync(AsyncStep::stateChange);
}

void GstPlayer::expectAsync(AsyncStep step)
{
    m_async = step;
    m_stepClock.start();
    m_watchdog.start(step == AsyncStep::open ? std::min(demuxerCheckMs, m_options.openLimitMs) : m_options.stepLimitMs);
}

void GstPlayer::handleMessage(quint64 generation, GstMessage *message)
{
    if (m_status == Status::failed || generation != m_pipelineGeneration || !m_pipeline)
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        GErrorPtr ownedError(error);
        GCharPtr ownedDebug(debug);
        qCWarning(lcMedia).noquote() << "cannot play" << m_filePath << "-"
                                     << (ownedError ? ownedError->message : "unknown error");
        fail(FileStamp::failureOf(m_filePath, cannotPlay));
        break;
    }
    case GST_MESSAGE_ASYNC_DONE:
        handleAsyncDone();
        break;
    case GST_MESSAGE_EOS:
        handleEndOfStream();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        if (m_status == Status::ready)
            m_duration = playedDuration();
        break;
    default:
        break;
    }
}

void GstPlayer::handleAudioFailure(quint64 generation, GstMessage *message)
{
    if (m_status == Status::failed || generation != m_pipelineGeneration || !m_pipeline || m_audioLost)
        return;
    m_audioLost = true;
    qCWarning(lcMedia).noquote() << "sound output failed, playing on without sound:" << m_filePath << "-"
                                 << AudioOutputBin::failureText(message);
    // The failed sink is stopped off the main thread, in order with the pipeline's other steps.
    m_strand->post([audio = m_relay->audio] { audio->replaceWithSilentSink(); });
    emit audioOutputFailed();
}

void GstPlayer::handleAsyncDone()
{
    const AsyncStep finished = std::exchange(m_async, AsyncStep::none);
    if (finished == AsyncStep::none)
        return; // a state change that we did not wait for
    m_watchdog.stop();
    // A late answer ends its step like a timely one; those who waited for it heard already.
    const bool wasStalled = std::exchange(m_stalled, false);

    std::vector<Completion> landed;
    if (finished == AsyncStep::seek)
        landed = std::exchange(m_seekCompletions, {});
    const bool superseded = m_nextSeek.has_value();

    const QPointer<GstPlayer> self(this);
    if (finished == AsyncStep::open) {
        becomeReady();
        if (!self)
            return; // an observer of the status let the player go
        // A seek asked while the length was unknown goes no further than any other.
        if (m_nextSeek)
            m_nextSeek = withinLength(*m_nextSeek);
    }
    pump();
    finishAll(landed, !superseded);
    if (!self)
        return;
    if (wasStalled)
        emit stalledChanged();
    if (self && !m_needed)
        scheduleSettle();
}

void GstPlayer::becomeReady()
{
    const double duration = playedDuration();

    QSize size = m_presentationSize;
    GstPtr<GstPad> pad(gst_element_get_static_pad(m_appsink, "sink"));
    GstMiniPtr<GstCaps> caps(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
    GstVideoInfo info;
    if (caps && gst_video_info_from_caps(&info, caps.get())) {
        const int parN = std::max(1, GST_VIDEO_INFO_PAR_N(&info));
        const int parD = std::max(1, GST_VIDEO_INFO_PAR_D(&info));
        const int width = int(std::lround(double(GST_VIDEO_INFO_WIDTH(&info)) * parN / parD));
        size = QSize(width, GST_VIDEO_INFO_HEIGHT(&info));
    }
    // A pipeline built again after an inspection or an earlier one reports only what changed.
    const bool changed = m_status != Status::ready || duration != m_duration || size != m_presentationSize;
    m_duration = duration;
    m_presentationSize = size;
    m_status = Status::ready;
    if (changed)
        emit statusChanged(m_status);
}

void GstPlayer::handleEndOfStream()
{
    if (!m_pipelinePlaying)
        return;
    if (const std::optional<QString> lost = contentLost()) {
        fail(*lost);
        return;
    }
    const bool lengthChanged = takeLengthFromEnd();
    pausePipeline();
    m_wantPlaying = false;
    m_atEnd = true;
    const QPointer<GstPlayer> self(this);
    if (lengthChanged) {
        emit statusChanged(m_status);
        if (!self)
            return;
    }
    if (m_endReported)
        return;
    m_endReported = true;
    emit endOfStream();
}

// A length that no demuxer told (the container's estimate: MPEG-TS and PS from their clock
// references, Matroska without a duration, a track that does not play running longer) gives way
// to where the video really ended: from then on the video lasts that long. True when the length
// changed.
bool GstPlayer::takeLengthFromEnd()
{
    if (!m_relay || !m_relay->delivered)
        return false;
    const std::vector<std::string> playing = playingStreamIds();
    if (m_relay->delivered->length(playing))
        return false;
    const std::optional<double> ended = m_relay->delivered->endedAt(playing);
    if (!ended || *ended <= 0)
        return false;
    m_lengthFromEnd = *ended;
    if (*ended == m_duration)
        return false;
    qCDebug(lcMedia) << m_filePath << "ended at" << *ended << "s, its length had been estimated at" << m_duration << "s";
    m_duration = *ended;
    return true;
}

// The data of a stream that plays (the chosen picture, the chosen sound) ended well before where
// its demuxer says it stops: a copy cut short (its index at the front promises what its data
// never holds), or a file truncated or written over while it plays. That is the file's failure,
// not the video's end; the text is the one opening the file as it is now would give. Each
// demuxer tells stops its own way (StreamEnds): streams that do not play (subtitles, data, a
// second sound) and the container's duration have no say, and where the demuxer tells too little
// there is no verdict. A file replaced by a rename, or deleted, plays on from the open original
// and ends where it says.
std::optional<QString> GstPlayer::contentLost() const
{
    if (!m_relay || !m_relay->delivered || !m_appsink)
        return std::nullopt;
    const StreamEnds::Judgement judged = m_relay->delivered->atEnd(playingStreamIds(), lostContentMargin);
    if (judged.verdict != StreamEnds::Verdict::cut)
        return std::nullopt;
    qCWarning(lcMedia) << "the data of" << m_filePath << "ended at" << judged.reached << "s of" << judged.stop
                       << "s in stream" << QString::fromStdString(judged.streamId);
    return FileStamp::failureOf(m_filePath, cannotPlay);
}

// The ids of the chosen picture and sound: the streams that reach our video sink and sound bin.
std::vector<std::string> GstPlayer::playingStreamIds() const
{
    std::vector<std::string> playing;
    if (!m_appsink)
        return playing;
    GstPtr<GstPad> picture(gst_element_get_static_pad(m_appsink, "sink"));
    playing.push_back(DeliveredStreams::streamIdAt(picture.get()));
    if (m_relay && m_relay->audio) {
        GstPtr<GstPad> sound(gst_element_get_static_pad(m_relay->audio->element(), "sink"));
        playing.push_back(DeliveredStreams::streamIdAt(sound.get()));
    }
    return playing;
}

// How long the video lasts: the longest of the streams that play, where their demuxer tells
// (a subtitle or an unchosen sound that runs on has no say); otherwise where it ended whole
// before, or else the container's duration. The inspection of a player without a pipeline
// reckons it the same way (GrabPipeline).
double GstPlayer::playedDuration() const
{
    if (m_relay && m_relay->delivered)
        if (const std::optional<double> length = m_relay->delivered->length(playingStreamIds()); length && *length > 0)
            return *length;
    if (m_lengthFromEnd)
        return *m_lengthFromEnd;
    gint64 nanoseconds = 0;
    if (m_pipeline && gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &nanoseconds) && nanoseconds > 0)
        return double(nanoseconds) / nsPerSecond;
    return m_duration;
}

void GstPlayer::fail(const QString &reason)
{
    if (m_status == Status::failed)
        return;
    m_status = Status::failed;
    m_errorText = reason;
    m_wantPlaying = false;
    m_pendingStartAt.reset();
    m_nextSeek.reset();
    const bool wasStalled = m_stalled;
    releasePipeline();
    // Taken out first: an observer of the status may let the player go.
    std::vector<Completion> waiting = std::exchange(m_seekCompletions, {});
    for (auto *more : {&m_nextSeekCompletions, &m_prerollWaiters})
        for (Completion &done : std::exchange(*more, {}))
            waiting.push_back(std::move(done));
    const QPointer<GstPlayer> self(this);
    emit statusChanged(m_status);
    if (wasStalled && self)
        emit stalledChanged();
    finishAll(waiting, false);
}

// A limit that passes says that the machine is slow, not that the file is bad: the player keeps
// its status and its pipeline and goes on waiting for GStreamer's answer, which ends the step
// (handleAsyncDone()). Whoever waits for the step, a queued seek or a preroll hears now that it
// did not complete, so that a start goes on without this player.
void GstPlayer::onWatchdog()
{
    if (m_async == AsyncStep::none)
        return;
    if (m_async == AsyncStep::open) {
        if (m_demuxers && m_demuxers->gaveUp()) {
            qCWarning(lcMedia) << "cannot play" << m_filePath << "- its demuxer stopped before any stream came out";
            fail(FileStamp::failureOf(m_filePath, cannotPlay));
            return;
        }
        m_watchdog.start(demuxerCheckMs); // and again, however long the opening takes
    }
    const int limitMs = m_async == AsyncStep::open ? m_options.openLimitMs : m_options.stepLimitMs;
    if (m_stalled || m_stepClock.elapsed() < limitMs)
        return;
    qCWarning(lcMedia) << "no answer from GStreamer for" << m_filePath << "step" << int(m_async) << "- still waiting";
    stall();
}

// An opening is slow once its limit passes since the player was made, whatever it waits on: to be
// opened (a held player), its inspection (queued behind others, or begun again), its strand, or
// GStreamer's answer. It stays stalled until the opening ends: ready (inspected() or the
// pipeline's answer) or failed.
void GstPlayer::onOpenLimit()
{
    if (m_status != Status::unknown || m_stalled)
        return;
    qCWarning(lcMedia) << m_filePath << "has not opened within" << m_options.openLimitMs << "ms - still waiting";
    stall();
}

void GstPlayer::stall()
{
    m_stalled = true;
    std::vector<Completion> waiting = std::exchange(m_seekCompletions, {});
    for (auto *more : {&m_nextSeekCompletions, &m_prerollWaiters})
        for (Completion &done : std::exchange(*more, {}))
            waiting.push_back(std::move(done));
    emit stalledChanged();
    finishAll(waiting, false);
}

void GstPlayer::finishLater(Completion done, bool finished)
{
    if (!done)
        return;
    QObject *context = QCoreApplication::instance();
    if (!context) {
        done(finished);
        return;
    }
    QMetaObject::invokeMethod(context, [done = std::move(done), finished] { done(finished); },
                              Qt::QueuedConnection);
}

void GstPlayer::finishAll(std::vector<Completion> &completions, bool finished)
{
    // Taken out first: a completion may issue the next seek.
    std::vector<Completion> taken = std::exchange(completions, {});
    for (Completion &done : taken)
        if (done)
            done(finished);
}
