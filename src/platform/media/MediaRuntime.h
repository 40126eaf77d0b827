// GStreamer set-up shared by every player: initialisation and the one clock all pipelines use.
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

} // namespace MediaRuntime
