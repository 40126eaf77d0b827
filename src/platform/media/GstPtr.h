// Owning wrappers for the GStreamer handles the media layer holds.
#pragma once

#include <gst/gst.h>

#include <memory>

struct GstObjectUnref {
    void operator()(gpointer p) const { gst_object_unref(p); }
};
struct GstMiniObjectUnref {
    void operator()(gpointer p) const { gst_mini_object_unref(GST_MINI_OBJECT_CAST(p)); }
};

// GstElement, GstBus, GstPad, GstClock and other GstObjects.
template <typename T> using GstPtr = std::unique_ptr<T, GstObjectUnref>;
// GstSample, GstMessage, GstCaps, GstQuery, GstEvent and other mini objects.
template <typename T> using GstMiniPtr = std::unique_ptr<T, GstMiniObjectUnref>;

struct GstTagListUnref {
    void operator()(GstTagList *p) const { gst_tag_list_unref(p); }
};
using GstTagListPtr = std::unique_ptr<GstTagList, GstTagListUnref>;

struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorFree {
    void operator()(GError *p) const { g_error_free(p); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Takes an extra reference for a handle that is only borrowed.
template <typename T> GstPtr<T> gstRef(T *object)
{
    return GstPtr<T>(object ? static_cast<T *>(gst_object_ref(object)) : nullptr);
}
