/*
 * Looks at a demuxer from outside, without waiting on it: its class metadata, the state of the
 * task on its sink pad, and its source pads. Each reading of the element's or pad's fields takes
 * that object's lock.
 */
#include "DemuxerTask.h"

#include "GstPtr.h"

bool DemuxerTask::isDemuxer(GstElement *element)
{
    const gchar *klass = element ? gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element), GST_ELEMENT_METADATA_KLASS) : nullptr;
    // Matches the text anywhere in the class string; for example, "Codec/Demuxer" matches.
    return klass && g_strrstr(klass, "Demux");
}

bool DemuxerTask::paused(GstElement *demuxer)
{
    GstPtr<GstPad> input(gst_element_get_static_pad(demuxer, "sink"));
    if (!input)
        return false;
    GST_OBJECT_LOCK(input.get());
    // The task is referenced under the pad's lock so it cannot be freed while its state is read. A
    // demuxer driven from upstream has no task on its sink pad and reads as not paused.
    GstPtr<GstTask> task(GST_PAD_TASK(input.get()) ? gstRef(GST_PAD_TASK(input.get())) : nullptr);
    GST_OBJECT_UNLOCK(input.get());
    return task && gst_task_get_state(task.get()) == GST_TASK_PAUSED;
}

int DemuxerTask::streamCount(GstElement *demuxer)
{
    GST_OBJECT_LOCK(demuxer);
    const int streams = demuxer->numsrcpads;
    GST_OBJECT_UNLOCK(demuxer);
    return streams;
}

bool DemuxerTask::endedEveryStream(GstElement *demuxer)
{
    bool any = false;
    bool ended = true;
    GST_OBJECT_LOCK(demuxer);
    for (const GList *pad = demuxer->srcpads; pad; pad = pad->next) {
        any = true;
        ended = ended && GST_PAD_IS_EOS(GST_PAD(pad->data));
    }
    GST_OBJECT_UNLOCK(demuxer);
    // A demuxer with no source pads yet counts as not ended.
    return any && ended;
}
