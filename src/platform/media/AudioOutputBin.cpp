#include "AudioOutputBin.h"

#include "MediaRuntime.h"

namespace {

constexpr const char *failureName = "vantelo-audio-output-failed";

enum class Phase { playing, failed, silent };

// What the bin reads on every buffer and message; kept on the bin itself.
struct Guard {
    std::atomic<Phase> phase{Phase::playing};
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

// Marks the branch failed; true for the first caller only, who then reports it.
bool markFailed(GstObject *bin)
{
    Phase expected = Phase::playing;
    return guardOf(bin).phase.compare_exchange_strong(expected, Phase::failed);
}

void postFailure(GstObject *bin, const char *what)
{
    GstStructure *details = gst_structure_new(failureName, "text", G_TYPE_STRING, what, nullptr);
    gst_element_post_message(GST_ELEMENT_CAST(bin), gst_message_new_element(bin, details));
}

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
    if (markFailed(GST_OBJECT_CAST(bin)))
        postFailure(GST_OBJECT_CAST(bin), owned ? owned->message : "unknown error");
    gst_message_unref(message);
}

GType binType()
{
    static const GType type = g_type_register_static_simple(
        GST_TYPE_BIN, "VanteloAudioOutputBin", sizeof(GstBinClass),
        [](gpointer klass, gpointer) { GST_BIN_CLASS(klass)->handle_message = &handleChildMessage; },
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
    if (markFailed(bin))
        postFailure(bin, gst_flow_get_name(result));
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
    GstBin *bin = GST_BIN(m_bin.get());
    GstPtr<GstPad> pad(gst_element_get_static_pad(m_bin.get(), "sink"));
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
        gst_element_sync_state_with_parent(silent.get());
        guardOf(GST_OBJECT_CAST(bin)).phase = Phase::silent;
    } else {
        qCWarning(lcMedia) << "GStreamer element missing: fakesink";
    }
    gst_pad_remove_probe(pad.get(), block);
}
