#include "MediaRuntime.h"

#include "GstPtr.h"
#include "MediaInspector.h"
#include "PipelineStrand.h"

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
    // Asked for every frame: looked up once. The reference is kept for the life of the
    // process, like GStreamer's own default clock.
    static GstClock *const shared = [] {
        ensureInitialized();
        return gst_system_clock_obtain();
    }();
    return shared;
}

qint64 clockNow()
{
    return qint64(gst_clock_get_time(clock()));
}

void shutdown()
{
    MediaInspector::finishAll();
    PipelineStrand::drainAll();
}

} // namespace MediaRuntime
