#include "VideoFlip.h"

#include "GstPtr.h"

#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>

#include <cstring>

namespace {

// Sees each tag event before the element does: a tag that turns the picture ends the pass
// before the element renegotiates its turned size, so no turned frame ever goes by as it was.
GstPadProbeReturn onSinkEvent(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_TAG)
        return GST_PAD_PROBE_OK;
    GstTagList *tags = nullptr;
    gst_event_parse_tag(event, &tags);
    gchar *orientation = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation))
        return GST_PAD_PROBE_OK;
    const GCharPtr owned(orientation);
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(data), std::strcmp(orientation, "rotate-0") == 0);
    return GST_PAD_PROBE_OK;
}

} // namespace

void VideoFlip::passUntilTurned(GstElement *flip)
{
    if (!flip || !GST_IS_BASE_TRANSFORM(flip))
        return;
    const GstPtr<GstPad> input(gst_element_get_static_pad(flip, "sink"));
    if (!input)
        return;
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(flip), TRUE);
    // The probe holds the element weakly: it lives on the element's own pad.
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &onSinkEvent, flip, nullptr);
}
