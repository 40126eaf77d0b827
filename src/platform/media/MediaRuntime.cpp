#include "MediaRuntime.h"

#include "GstPtr.h"

Q_LOGGING_CATEGORY(lcMedia, "vantelo.media")

namespace MediaRuntime {

bool ensureInitialized()
{
    GError *error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    if (!ok) {
        GErrorPtr owned(error);
        qCWarning(lcMedia) << "GStreamer cannot start:" << (owned ? owned->message : "unknown error");
    }
    return ok;
}

GstClock *clock()
{
    ensureInitialized();
    // gst_system_clock_obtain() hands out the one default clock with a new reference; the
    // default clock itself stays alive for the process, so the reference is given back.
    GstPtr<GstClock> shared(gst_system_clock_obtain());
    return shared.get();
}

qint64 clockNow()
{
    return qint64(gst_clock_get_time(clock()));
}

} // namespace MediaRuntime
