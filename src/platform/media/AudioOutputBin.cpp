#include "AudioOutputBin.h"

#include "MediaRuntime.h"

#include <QByteArray>

#include <mutex>

namespace {

constexpr const char *failureName = "vantelo-audio-output-failed";

enum class Phase { playing, failed, silent };

// What the bin reads on every buffer and message; kept on the bin itself.
struct Guard {
    std::atomic<Phase> phase{Phase::playing};
    // Some sound reached the bin: only then is there a sound output to lose. (playbin readies
    // the sink it is given before it knows what the file holds, also for a file without sound.)
    std::atomic<bool> soundArrived{false};
    std::atomic<bool> reported{false};
    std::mutex textLock;
    QByteArray failureText; // what the first failure said, kept until it is reported
};

GQuark guardQuark()
{
    static const GQuark quark = g_quark_from_static_string("vantelo-audio-guard");
    return quark;
}

Guard &guardOf(GstObject *bin)
{
    return *static_cast<Guard *>(g_object_get_qdata(G_OBJECT(bin), guardQuark()));
}

// Posts the failure once, when the branch has failed and sound has come to it.
void reportWhenDue(GstObject *bin)
{
    Guard &guard = guardOf(bin);
    if (guard.phase == Phase::playing || !guard.soundArrived || guard.reported.exchange(true))
        return;
    QByteArray text;
    {
        const std::lock_guard<std::mutex> locked(guard.textLock);
        text = guard.failureText;
    }
    GstStructure *details = gst_structure_new(failureName, "text", G_TYPE_STRING, text.constData(), nullptr);
    gst_element_post_message(GST_ELEMENT_CAST(bin), gst_message_new_element(bin, details));
}

// Marks the branch failed (the first failure's text is kept) and reports it when due.
void markFailed(GstObject *bin, const char *what)
{
    Guard &guard = guardOf(bin);
    Phase expected = Phase::playing;
    if (guard.phase.compare_exchange_strong(expected, Phase::failed)) {
        const std::lock_guard<std::mutex> locked(guard.textLock);
        guard.failureText = QByteArray(what);
    }
    reportWhenDue(bin);
}

// Puts a sink that keeps the time without a sound device in place of everything in the bin.
// `sync`: the new sink takes the state of the bin's parent (the bin is running); otherwise it
// stays in NULL for the bin's own state change to take it along.
void swapInSilentSink(GstBin *bin, bool sync);

// ---- The bin's own class: GstBin with the errors of its children kept inside ----------------

// Runs on the thread that posts, before the failing element returns its flow error: from here
// on nothing more goes into the failed sink.
void handleChildMessage(GstBin *bin, GstMessage *message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) {
        GST_BIN_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(bin)))->handle_message(bin, message);
        return;
    }
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    GErrorPtr owned(error);
    markFailed(GST_OBJECT_CAST(bin), owned ? owned->message : "unknown error");
    gst_message_unref(message);
}

// A sound output that cannot be opened (its device or sound server does not answer) would fail
// the whole pipeline's state change, picture and all: the silent sink takes its place at once,
// and the state change goes on with it.
GstStateChangeReturn changeState(GstElement *element, GstStateChange transition)
{
    auto *parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(element)));
    const GstStateChangeReturn result = parentClass->change_state(element, transition);
    const bool upward = GST_STATE_TRANSITION_NEXT(transition) > GST_STATE_TRANSITION_CURRENT(transition);
    if (result != GST_STATE_CHANGE_FAILURE || !upward || guardOf(GST_OBJECT_CAST(element)).phase == Phase::silent)
        return result;
    markFailed(GST_OBJECT_CAST(element), "the sound output could not be opened");
    swapInSilentSink(GST_BIN(element), false);
    return parentClass->change_state(element, transition);
}

GType binType()
{
    static const GType type = g_type_register_static_simple(
        GST_TYPE_BIN, "VanteloAudioOutputBin", sizeof(GstBinClass),
        [](gpointer klass, gpointer) {
            GST_BIN_CLASS(klass)->handle_message = &handleChildMessage;
            GST_ELEMENT_CLASS(klass)->change_state = &changeState;
        },
        sizeof(GstBin), nullptr, GTypeFlags(0));
    return type;
}

// ---- The bin's sink pad: the sink's answer comes back through here ---------------------------

// Errors stop here; flushing and the end of the stream go upstream as they are. (A pad probe
// cannot change what the sink answered, and a queue in front of the sink does not keep its
// error in: the thread upstream mostly waits inside the full queue and wakes up with it.)
GstFlowReturn passed(GstObject *bin, GstFlowReturn result)
{
    if (result >= GST_FLOW_EOS)
        return result;
    // A sink that failed without posting an error.
    markFailed(bin, gst_flow_get_name(result));
    return GST_FLOW_OK;
}

GstFlowReturn chain(GstPad *pad, GstObject *bin, GstBuffer *buffer)
{
    if (guardOf(bin).phase == Phase::failed) {
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }
    return passed(bin, gst_proxy_pad_chain_default(pad, bin, buffer));
}

GstFlowReturn chainList(GstPad *pad, GstObject *bin, GstBufferList *list)
{
    if (guardOf(bin).phase == Phase::failed) {
        gst_buffer_list_unref(list);
        return GST_FLOW_OK;
    }
    return passed(bin, gst_proxy_pad_chain_list_default(pad, bin, list));
}

// The first sound that reaches the bin: from then on there is a sound output to lose.
GstPadProbeReturn noteSound(GstPad *, GstPadProbeInfo *, gpointer data)
{
    Guard &guard = guardOf(GST_OBJECT_CAST(data));
    if (!guard.soundArrived.exchange(true))
        reportWhenDue(GST_OBJECT_CAST(data)); // a failure while opening, kept until now
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn holdEverything(GstPad *, GstPadProbeInfo *, gpointer)
{
    return GST_PAD_PROBE_OK; // a blocking probe: the stream waits until the probe is removed
}

} // namespace

std::shared_ptr<AudioOutputBin> AudioOutputBin::make(GstPtr<GstElement> sink)
{
    if (!sink)
        return nullptr;
    std::shared_ptr<AudioOutputBin> output(new AudioOutputBin);
    output->m_bin.reset(GST_ELEMENT(gst_object_ref_sink(g_object_new(binType(), "name", "audio-output", nullptr))));
    GstElement *bin = output->m_bin.get();
    g_object_set_qdata_full(G_OBJECT(bin), guardQuark(), new Guard,
                            [](gpointer data) { delete static_cast<Guard *>(data); });
    gst_bin_add(GST_BIN(bin), sink.get());
    GstPtr<GstPad> target(gst_element_get_static_pad(sink.get(), "sink"));
    if (!target)
        return nullptr;
    GstPad *pad = gst_ghost_pad_new("sink", target.get());
    gst_pad_set_chain_function(pad, &chain);
    gst_pad_set_chain_list_function(pad, &chainList);
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST
                                      | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      &noteSound, bin, nullptr);
    gst_element_add_pad(bin, pad);
    return output;
}

bool AudioOutputBin::isFailure(GstMessage *message)
{
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT
        && gst_message_has_name(message, failureName);
}

QString AudioOutputBin::failureText(GstMessage *message)
{
    const GstStructure *details = gst_message_get_structure(message);
    const gchar *text = details ? gst_structure_get_string(details, "text") : nullptr;
    return QString::fromUtf8(text ? text : "");
}

void AudioOutputBin::replaceWithSilentSink()
{
    if (guardOf(GST_OBJECT_CAST(m_bin.get())).phase != Phase::silent)
        swapInSilentSink(GST_BIN(m_bin.get()), true);
}

namespace {

void swapInSilentSink(GstBin *bin, bool sync)
{
    GstPtr<GstPad> pad(gst_element_get_static_pad(GST_ELEMENT_CAST(bin), "sink"));
    // Whatever arrives while the sinks change waits at the pad: no event (an end of stream) is
    // lost on the way.
    const gulong block = gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, &holdEverything,
                                           nullptr, nullptr);
    // Everything in the bin is the failed output. Stopping it releases a streaming thread that
    // waits inside it; taking it out ends its part in a preroll.
    for (;;) {
        GST_OBJECT_LOCK(bin);
        GstElement *first = GST_BIN_CHILDREN(bin) ? GST_ELEMENT(GST_BIN_CHILDREN(bin)->data) : nullptr;
        GstPtr<GstElement> child(first ? GST_ELEMENT(gst_object_ref(first)) : nullptr);
        GST_OBJECT_UNLOCK(bin);
        if (!child)
            break;
        gst_element_set_locked_state(child.get(), TRUE);
        gst_element_set_state(child.get(), GST_STATE_NULL);
        gst_bin_remove(bin, child.get());
    }

    // Keeps the sound on the clock, so the demuxer runs at the pace of the picture, and takes its
    // part in the end of the stream. Not asynchronous: it never holds up a preroll, and a playing
    // pipeline goes on without a new one.
    GstElement *made = gst_element_factory_make("fakesink", "silent-audio");
    if (made) {
        GstPtr<GstElement> silent(GST_ELEMENT(gst_object_ref_sink(made)));
        g_object_set(silent.get(), "sync", TRUE, "async", FALSE, nullptr);
        gst_bin_add(bin, silent.get());
        GstPtr<GstPad> target(gst_element_get_static_pad(silent.get(), "sink"));
        gst_ghost_pad_set_target(GST_GHOST_PAD(pad.get()), target.get());
        if (sync)
            gst_element_sync_state_with_parent(silent.get());
        guardOf(GST_OBJECT_CAST(bin)).phase = Phase::silent;
    } else {
        qCWarning(lcMedia) << "GStreamer element missing: fakesink";
    }
    gst_pad_remove_probe(pad.get(), block);
}

} // namespace
