// GStreamer set-up shared by every player: initialisation, the one clock all pipelines use, and
// the end of the media work before the process ends.
#pragma once

#include <QLoggingCategory>
#include <QtGlobal>

typedef struct _GstClock GstClock;

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

namespace MediaRuntime {

// Initialises GStreamer once; safe to call from anywhere, any number of times. False when
// GStreamer cannot start (then every player fails).
bool ensureInitialized();
// The shared monotonic system clock (borrowed; it lives as long as the process).
GstClock *clock();
// Nanoseconds of clock().
qint64 clockNow();

// Main thread, once every player, grabber and inspection's owner is gone, before main returns:
// waits until every pipeline let go has reached NULL and been freed and no inspection runs. A
// pipeline's streaming threads run until its NULL change, and among the statics destroyed after
// main they would use what Qt and this program tear down. Safe where no media was ever used.
void shutdown();

} // namespace MediaRuntime
