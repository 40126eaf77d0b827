#include "GrabPipeline.h"

#include "BackgroundTaskPool.h"
#include "DeliveredStreams.h"
#include "DemuxerTask.h"
#include "FileStamp.h"
#include "GstPtr.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcGrab, "vantelo.media.grab", QtWarningMsg)

namespace {

constexpr qint64 stepLimitMs = 10000;
// How often a wait looks at the stop check.
constexpr GstClockTime pollSlice = 50 * GST_MSECOND;

const QString cannotPlay = QStringLiteral("This format can’t be played");
const QString noPicture = QStringLiteral("No picture at this time");
const QString timedOut = QStringLiteral("Timed out");
const QString stoppedText = QStringLiteral("Cancelled");

GstClockTime toClockTime(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return GstClockTime(std::llround(seconds * double(GST_SECOND)));
}

double toSeconds(qint64 ns)
{
    return double(ns) / double(GST_SECOND);
}

bool isVideoCaps(GstCaps *caps)
{
    if (!caps || gst_caps_get_size(caps) == 0)
        return false;
    return g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/x-raw");
}

// The stream-time span of a buffer under a segment; false when it has no time.
bool streamSpan(const GstSegment &segment, GstBuffer *buffer, GstClockTime fallbackDuration, qint64 *start,
                qint64 *end)
{
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts) || segment.format != GST_FORMAT_TIME)
        return false;
    guint64 streamTime = 0;
    const int sign = gst_segment_to_stream_time_full(&segment, GST_FORMAT_TIME, pts, &streamTime);
    if (sign == 0)
        return false;
    *start = sign > 0 ? qint64(streamTime) : -qint64(streamTime);
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    const bool timed = GST_CLOCK_TIME_IS_VALID(duration) && duration > 0;
    *end = *start + qint64(timed ? duration : fallbackDuration);
    // The decoder cuts the frame that straddles the start of an exact seek down to the part
    // inside the segment; its end is untouched, so that is where its real start is found.
    if (timed && pts == segment.start && duration < fallbackDuration)
        *start = *end - qint64(fallbackDuration);
    return true;
}

} // namespace

struct GrabPipeline::State {
    ~State()
    {
        if (pipeline)
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }

    GstPtr<GstElement> pipeline;
    GstPtr<GstBus> bus;
    // Owned by the pipeline.
    GstElement *scale = nullptr;
    GstElement *capsFilter = nullptr;
    GstElement *sink = nullptr;

    double duration = 0;
    GstClockTime frameDuration = GST_SECOND / 30;
    QSize decodedSize; // pixel aspect applied, before rotation
    QSize box;
    std::optional<QSize> appliedBox; // what the caps filter asks for now
    bool usable = true;

    // Written on the streaming thread, read by the driving thread.
    std::atomic<bool> videoLinked{false};
    std::atomic<bool> noMorePads{false};
    std::mutex demuxersMutex;
    std::vector<GstPtr<GstElement>> demuxers;
    std::shared_ptr<DeliveredStreams> delivered = DeliveredStreams::make();
    std::mutex orientationMutex;
    ImageOrientation::Orientation orientation;

    // The frames one decoding pass keeps, shared with the streaming thread.
    std::mutex selectionMutex;
    bool selecting = false;
    std::vector<qint64> wanted; // stream time, ns, ascending
    size_t nextWanted = 0;
    GstSegment segment{}; // streaming thread only

    ImageOrientation::Orientation currentOrientation()
    {
        std::lock_guard lock(orientationMutex);
        return orientation;
    }

    void applyBox();
    void drainBus();
    QString takeError(GstMessage *message);
    enum class Wait { done, failed, timedOut, stopped };
    Wait waitForPreroll(qint64 limitMs, const StopCheck &stopped, QString *error);
    Picture seek(double seconds, GstSeekFlags flags, const StopCheck &stopped);
    Picture picture(GstSample *sample);

    static void onPadAdded(GstElement *, GstPad *pad, gpointer data);
    static void onNoMorePads(GstElement *, gpointer data);
    static void onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer data);
    bool demuxerGaveUp();
    static gboolean onAutoplugContinue(GstElement *, GstPad *, GstCaps *caps, gpointer);
    static GstPadProbeReturn onDataFlow(GstPad *pad, GstPadProbeInfo *info, gpointer data);
};

void GrabPipeline::State::onPadAdded(GstElement *, GstPad *pad, gpointer data)
{
    auto *state = static_cast<State *>(data);
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(pad));
    if (!caps)
        caps.reset(gst_pad_query_caps(pad, nullptr));
    if (!isVideoCaps(caps.get()) || state->videoLinked.load())
        return;
    GstPtr<GstPad> target(gst_element_get_static_pad(state->scale, "sink"));
    if (gst_pad_link(pad, target.get()) == GST_PAD_LINK_OK)
        state->videoLinked.store(true);
}

void GrabPipeline::State::onNoMorePads(GstElement *, gpointer data)
{
    static_cast<State *>(data)->noMorePads.store(true);
}

// A frame-threaded decoder holds back its first picture until every thread has a frame, so a
// picture after a seek costs a frame per thread (measured: 120 key-frame seeks in 9 s instead
// of 2.5 s on 8 cores). Long lists are shared by several pipelines instead.
void GrabPipeline::State::onElementAdded(GstBin *, GstBin *, GstElement *element, gpointer data)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        g_object_set(element, "max-threads", 1, nullptr);
    if (DemuxerTask::isDemuxer(element)) {
        auto *state = static_cast<State *>(data);
        state->delivered->watch(element);
        std::lock_guard lock(state->demuxersMutex);
        state->demuxers.push_back(gstRef(element));
    }
}

// A demuxer that gave up without a word (see DemuxerTask; measured: a truncated MP4 fails so
// about one open in four) stands with its task paused before any stream came out, which no file
// that can be shown does: that is taken as the failure. A demuxer also pauses its task at the end
// of its data: a small file may be read to its end before the decoder has made its first picture,
// and every stream of it has then been told so.
bool GrabPipeline::State::demuxerGaveUp()
{
    std::lock_guard lock(demuxersMutex);
    for (const GstPtr<GstElement> &demuxer : demuxers) {
        if (DemuxerTask::paused(demuxer.get()) && !DemuxerTask::endedEveryStream(demuxer.get()))
            return true;
    }
    return false;
}

// Sound and subtitles are never decoded: their streams stay unlinked.
gboolean GrabPipeline::State::onAutoplugContinue(GstElement *, GstPad *, GstCaps *caps, gpointer)
{
    if (!caps || gst_caps_get_size(caps) == 0)
        return TRUE;
    const gchar *name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    for (const char *skipped : {"audio/", "text/", "subpicture/", "closedcaption/", "application/x-subtitle"}) {
        if (g_str_has_prefix(name, skipped))
            return FALSE;
    }
    return TRUE;
}

// On the streaming thread, in front of the scaler: notes segments and the orientation tag,
// and during a decoding pass drops every frame that no wanted time falls into, so that only
// kept frames are scaled and converted.
GstPadProbeReturn GrabPipeline::State::onDataFlow(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *state = static_cast<State *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            gst_event_copy_segment(event, &state->segment);
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
            GstTagList *tags = nullptr;
            gst_event_parse_tag(event, &tags);
            gchar *value = nullptr;
            if (tags && gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &value)) {
                GCharPtr owned(value);
                std::lock_guard lock(state->orientationMutex);
                state->orientation = ImageOrientation::fromTag(QString::fromUtf8(value));
            }
        }
        return GST_PAD_PROBE_OK;
    }
    std::lock_guard lock(state->selectionMutex);
    if (!state->selecting)
        return GST_PAD_PROBE_OK;
    qint64 start = 0;
    qint64 end = 0;
    if (!streamSpan(state->segment, GST_PAD_PROBE_INFO_BUFFER(info), state->frameDuration, &start, &end))
        return GST_PAD_PROBE_OK;
    const std::vector<qint64> &wanted = state->wanted;
    if (state->nextWanted >= wanted.size() || end <= wanted[state->nextWanted])
        return GST_PAD_PROBE_DROP;
    while (state->nextWanted < wanted.size() && wanted[state->nextWanted] < end)
        ++state->nextWanted;
    return GST_PAD_PROBE_OK;
}

void GrabPipeline::State::applyBox()
{
    QSize fitted = box;
    if (!fitted.isEmpty() && currentOrientation().swapsAxes())
        fitted.transpose();
    if (fitted == appliedBox)
        return;
    appliedBox = fitted;
    const char *format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRx" : "xRGB";
    GstMiniPtr<GstCaps> caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format,
                                                 "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    if (!fitted.isEmpty()) {
        gst_caps_set_simple(caps.get(), "width", GST_TYPE_INT_RANGE, 1, fitted.width(), "height", GST_TYPE_INT_RANGE, 1,
                            fitted.height(), nullptr);
    }
    // The scaler keeps the display aspect when it fixes a size inside these ranges.
    g_object_set(capsFilter, "caps", caps.get(), nullptr);
}

void GrabPipeline::State::drainBus()
{
    while (GstMiniPtr<GstMessage> message{gst_bus_pop(bus.get())}) {
    }
}

QString GrabPipeline::State::takeError(GstMessage *message)
{
    GError *raw = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    GErrorPtr error(raw);
    GCharPtr owned(debug);
    qCDebug(lcGrab) << "decoding failed:" << (error ? error->message : "") << (debug ? debug : "");
    usable = false;
    return cannotPlay;
}

GrabPipeline::State::Wait GrabPipeline::State::waitForPreroll(qint64 limitMs, const StopCheck &stopped,
                                                             QString *error)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // Never past the limit: a short one is kept as exactly as a long one.
        const qint64 leftMs = std::max<qint64>(0, limitMs - clock.elapsed());
        GstMiniPtr<GstMessage> message(gst_bus_timed_pop_filtered(
            bus.get(), std::min<GstClockTime>(pollSlice, GstClockTime(leftMs) * GST_MSECOND),
            GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR)));
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            *error = takeError(message.get());
            return Wait::failed;
        }
        if (message)
            return Wait::done;
        if (!videoLinked.load() && (noMorePads.load() || demuxerGaveUp())) {
            *error = cannotPlay; // sound only, or nothing we can decode
            usable = false;
            return Wait::failed;
        }
        if (stopped && stopped()) {
            *error = stoppedText;
            usable = false; // left half-way through a step
            return Wait::stopped;
        }
        if (clock.elapsed() >= limitMs) {
            *error = timedOut;
            usable = false;
            return Wait::timedOut;
        }
    }
}

GrabPipeline::Picture GrabPipeline::State::picture(GstSample *sample)
{
    Picture result;
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx && GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_xRGB)) {
        result.error = cannotPlay;
        return result;
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        result.error = cannotPlay;
        return result;
    }
    const QImage borrowed(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                          GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                          GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
    QImage image = ImageOrientation::apply(borrowed, currentOrientation());
    if (image.constBits() == borrowed.constBits())
        image = borrowed.copy();
    gst_video_frame_unmap(&frame);
    if (image.isNull()) {
        result.error = cannotPlay;
        return result;
    }

    // The scaler fitted the box as it stood when the caps were fixed; a rotation learnt later
    // can leave the upright picture too large once.
    if (!box.isEmpty() && (image.width() > box.width() || image.height() > box.height()))
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    qint64 start = 0;
    qint64 end = 0;
    if (const GstSegment *sampleSegment = gst_sample_get_segment(sample);
        sampleSegment && streamSpan(*sampleSegment, buffer, frameDuration, &start, &end))
        result.time = toSeconds(start);
    result.image = std::move(image);
    return result;
}

GrabPipeline::Picture GrabPipeline::State::seek(double seconds, GstSeekFlags flags, const StopCheck &stopped)
{
    Picture result;
    if (!usable) {
        result.error = cannotPlay;
        return result;
    }
    applyBox();
    drainBus();
    const auto allFlags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | flags);
    if (!gst_element_seek(pipeline.get(), 1.0, GST_FORMAT_TIME, allFlags, GST_SEEK_TYPE_SET, toClockTime(seconds),
                          GST_SEEK_TYPE_SET, GST_CLOCK_TIME_NONE)) {
        result.error = cannotPlay;
        usable = false;
        return result;
    }
    if (waitForPreroll(stepLimitMs, stopped, &result.error) != Wait::done)
        return result;
    GstMiniPtr<GstSample> sample(gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), GST_SECOND));
    if (!sample) {
        // Prerolled on the end of the stream: there is no frame at or after this time.
        result.error = noPicture;
        result.pastEnd = true;
        return result;
    }
    return picture(sample.get());
}

GrabPipeline::GrabPipeline(std::unique_ptr<State> state) : d(std::move(state)) {}

GrabPipeline::~GrabPipeline() = default;

QString GrabPipeline::timedOutError()
{
    return timedOut;
}

std::unique_ptr<GrabPipeline> GrabPipeline::open(const QString &path, QSize box, const StopCheck &stopped,
                                                 QString *error, int limitMs)
{
    QString reason;
    auto fail = [&](const QString &text) -> std::unique_ptr<GrabPipeline> {
        if (error)
            *error = text;
        return nullptr;
    };
    // GStreamer's failure to open the file is told as the file stands now: one removed since it
    // was looked at fails in the file source ("Resource not found"), and that is "File not found".
    auto failOpening = [&](const QString &text) { return fail(FileStamp::failureOf(path, text)); };
    if (!FileStamp::of(path, &reason))
        return fail(reason);
    GError *initError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &initError)) {
        GErrorPtr owned(initError);
        return fail(cannotPlay);
    }

    auto state = std::make_unique<State>();
    GstPtr<GstElement> pipeline(gst_pipeline_new(nullptr));
    if (!pipeline)
        return fail(cannotPlay);
    // gst_pipeline_new returns a floating reference; the wrapper owns a real one.
    gst_object_ref_sink(pipeline.get());
    GstElement *source = gst_element_factory_make("filesrc", nullptr);
    GstElement *decoder = gst_element_factory_make("decodebin", nullptr);
    GstElement *scale = gst_element_factory_make("videoscale", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *capsFilter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!source || !decoder || !scale || !convert || !capsFilter || !sink) {
        for (GstElement *element : {source, decoder, scale, convert, capsFilter, sink}) {
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        }
        qCWarning(lcGrab) << "GStreamer elements for still pictures are missing";
        return fail(cannotPlay);
    }
    gst_bin_add_many(GST_BIN(pipeline.get()), source, decoder, scale, convert, capsFilter, sink, nullptr);
    if (!gst_element_link(source, decoder) || !gst_element_link_many(scale, convert, capsFilter, sink, nullptr))
        return fail(cannotPlay);

    // A plain local path: filesrc never reads a URI, so no name can reach the network.
    g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
    g_object_set(sink, "sync", FALSE, "max-buffers", 2u, "drop", FALSE, "enable-last-sample", FALSE, nullptr);

    state->scale = scale;
    state->capsFilter = capsFilter;
    state->sink = sink;
    gst_segment_init(&state->segment, GST_FORMAT_TIME);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(&State::onPadAdded), state.get());
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(&State::onNoMorePads), state.get());
    g_signal_connect(decoder, "deep-element-added", G_CALLBACK(&State::onElementAdded), state.get());
    g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(&State::onAutoplugContinue), nullptr);
    GstPtr<GstPad> scaleInput(gst_element_get_static_pad(scale, "sink"));
    gst_pad_add_probe(scaleInput.get(),
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &State::onDataFlow, state.get(), nullptr);

    // A second decode of a video that may be playing: it takes only what the players leave.
    BackgroundTaskPool::adopt(pipeline.get());
    state->bus.reset(gst_element_get_bus(pipeline.get()));
    state->pipeline = std::move(pipeline);
    state->box = box;
    state->applyBox();

    if (gst_element_set_state(state->pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        GstMiniPtr<GstMessage> message(gst_bus_pop_filtered(state->bus.get(), GST_MESSAGE_ERROR));
        return failOpening(message ? state->takeError(message.get()) : cannotPlay);
    }
    switch (state->waitForPreroll(limitMs, stopped, &reason)) {
    case State::Wait::done:
        break;
    case State::Wait::failed:
        return failOpening(reason);
    case State::Wait::timedOut:
    case State::Wait::stopped:
        return fail(reason);
    }

    // The length of what a player plays: the picture, and the first sound (which it chooses), as
    // far as their demuxer tells; else the container's duration, the longest of all its tracks.
    GstPtr<GstPad> pictureInput(gst_element_get_static_pad(scale, "sink"));
    const std::optional<double> played = state->delivered->length(
        {DeliveredStreams::streamIdAt(pictureInput.get()), state->delivered->firstSoundId()});
    gint64 duration = 0;
    if (played && *played > 0)
        state->duration = *played;
    else if (gst_element_query_duration(state->pipeline.get(), GST_FORMAT_TIME, &duration) && duration > 0)
        state->duration = toSeconds(duration);
    GstPtr<GstPad> sinkPad(gst_element_get_static_pad(sink, "sink"));
    if (GstMiniPtr<GstCaps> caps{gst_pad_get_current_caps(sinkPad.get())}) {
        gint num = 0;
        gint den = 0;
        if (gst_structure_get_fraction(gst_caps_get_structure(caps.get(), 0), "framerate", &num, &den) && num > 0 &&
            den > 0)
            state->frameDuration = gst_util_uint64_scale_int(GST_SECOND, den, num);
    }
    GstPtr<GstPad> decoded(gst_element_get_static_pad(scale, "sink"));
    if (GstMiniPtr<GstCaps> caps{gst_pad_get_current_caps(decoded.get())}) {
        GstVideoInfo info;
        if (gst_video_info_from_caps(&info, caps.get())) {
            const int parN = std::max(1, GST_VIDEO_INFO_PAR_N(&info));
            const int parD = std::max(1, GST_VIDEO_INFO_PAR_D(&info));
            state->decodedSize = QSize(int(std::lround(double(GST_VIDEO_INFO_WIDTH(&info)) * parN / parD)),
                                       GST_VIDEO_INFO_HEIGHT(&info));
        }
    }
    qCDebug(lcGrab) << "opened" << path << "duration" << state->duration << "frame" << state->frameDuration;
    return std::unique_ptr<GrabPipeline>(new GrabPipeline(std::move(state)));
}

double GrabPipeline::duration() const
{
    return d->duration;
}

double GrabPipeline::frameDuration() const
{
    return toSeconds(qint64(d->frameDuration));
}

ImageOrientation::Orientation GrabPipeline::orientation() const
{
    return d->currentOrientation();
}

QSize GrabPipeline::presentationSize() const
{
    return d->currentOrientation().swapsAxes() ? d->decodedSize.transposed() : d->decodedSize;
}

bool GrabPipeline::isUsable() const
{
    return d->usable;
}

QSize GrabPipeline::convertedSize() const
{
    GstPtr<GstPad> input(gst_element_get_static_pad(d->sink, "sink"));
    GstMiniPtr<GstCaps> caps(gst_pad_get_current_caps(input.get()));
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps.get()))
        return {};
    return QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
}

void GrabPipeline::setBox(QSize box)
{
    d->box = box;
}

GrabPipeline::Picture GrabPipeline::keyFrame(double seconds, Side side, const StopCheck &stopped)
{
    const GstSeekFlags snap = side == Side::before ? GST_SEEK_FLAG_SNAP_BEFORE : GST_SEEK_FLAG_SNAP_AFTER;
    return d->seek(seconds, GstSeekFlags(GST_SEEK_FLAG_KEY_UNIT | snap), stopped);
}

GrabPipeline::Picture GrabPipeline::firstPicture()
{
    Picture result;
    GstMiniPtr<GstSample> sample(d->usable ? gst_app_sink_try_pull_preroll(GST_APP_SINK(d->sink), 0) : nullptr);
    if (!sample) {
        result.error = noPicture;
        return result;
    }
    return d->picture(sample.get());
}

GrabPipeline::Picture GrabPipeline::frameAt(double seconds, const StopCheck &stopped)
{
    return d->seek(seconds, GST_SEEK_FLAG_ACCURATE, stopped);
}

void GrabPipeline::framesAt(const QList<double> &times, const StopCheck &stopped, const PictureHandler &deliver)
{
    if (times.isEmpty())
        return;
    int served = 0;
    bool pastEnd = false;
    auto failRest = [&](const QString &error) {
        if (stopped && stopped())
            return;
        Picture missing;
        missing.error = error;
        missing.pastEnd = pastEnd;
        for (; served < times.size(); ++served)
            deliver(served, missing);
    };
    if (!d->usable)
        return failRest(cannotPlay);

    std::vector<qint64> wanted;
    wanted.reserve(size_t(times.size()));
    for (double time : times)
        wanted.push_back(qint64(toClockTime(time)));
    d->applyBox();
    d->drainBus();
    {
        std::lock_guard lock(d->selectionMutex);
        d->wanted = wanted;
        d->nextWanted = 0;
        d->selecting = true;
    }

    // The pass ends a little after the last time: the demuxer stops there with end of stream.
    const GstClockTime stop = toClockTime(times.back()) + 2 * d->frameDuration;
    bool ok = gst_element_seek(d->pipeline.get(), 1.0, GST_FORMAT_TIME,
                               GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE),
                               GST_SEEK_TYPE_SET, toClockTime(times.front()), GST_SEEK_TYPE_SET, stop);
    ok = ok && gst_element_set_state(d->pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    QString error = ok ? QString() : cannotPlay;

    QElapsedTimer sinceLastFrame;
    sinceLastFrame.start();
    while (ok && served < times.size()) {
        GstMiniPtr<GstSample> sample(gst_app_sink_try_pull_sample(GST_APP_SINK(d->sink), pollSlice));
        if (sample) {
            sinceLastFrame.restart();
            const GstSegment *segment = gst_sample_get_segment(sample.get());
            qint64 start = 0;
            qint64 end = 0;
            if (!segment || !streamSpan(*segment, gst_sample_get_buffer(sample.get()), d->frameDuration, &start, &end))
                continue;
            if (served < times.size() && end <= wanted[size_t(served)])
                continue; // a frame let through before the pass began
            const Picture picture = d->picture(sample.get());
            while (served < times.size() && wanted[size_t(served)] < end)
                deliver(served++, picture);
            continue;
        }
        if (gst_app_sink_is_eos(GST_APP_SINK(d->sink))) {
            error = noPicture;
            pastEnd = true;
            break;
        }
        if (GstMiniPtr<GstMessage> message{gst_bus_pop_filtered(d->bus.get(), GST_MESSAGE_ERROR)}) {
            error = d->takeError(message.get());
            break;
        }
        if (stopped && stopped()) {
            error = stoppedText;
            break;
        }
        if (sinceLastFrame.elapsed() > stepLimitMs) {
            error = timedOut;
            d->usable = false;
            break;
        }
    }
    {
        std::lock_guard lock(d->selectionMutex);
        d->selecting = false;
    }

    // Back to a still state for the next seek; a pipeline that cannot get there is not reused.
    if (gst_element_set_state(d->pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(d->pipeline.get(), nullptr, nullptr, stepLimitMs * GST_MSECOND) !=
            GST_STATE_CHANGE_SUCCESS)
        d->usable = false;
    d->drainBus();
    if (served < times.size())
        failRest(error.isEmpty() ? noPicture : error);
}
