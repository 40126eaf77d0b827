// Streaming threads that give way to every other thread of the program: for pipelines that
// decode in the background (still pictures, the timeline's thumbnails) beside players that must
// keep their rate. Each of such a pipeline's tasks gets a thread of its own at a lower priority
// (nice 10), from its start, so that what the thread starts in turn (a decoder's own threads)
// inherits it. Lower, not idle: a thread of the idle class can wait seconds for the processor on a
// busy machine, and while it holds a lock that players take too (a decoder library's own, the
// allocator's), it would hold them up as long. The threads are never handed back to GStreamer's shared
// pool: a thread cannot always be raised back (that takes a privilege), and a player's task must
// never run on a lowered one.
#pragma once

typedef struct _GstElement GstElement;

namespace BackgroundTaskPool {

// Every task that `pipeline` creates from now on runs on such a thread. Call before the
// pipeline leaves the NULL state; it takes the pipeline bus's synchronous handler.
void adopt(GstElement *pipeline);

// Lowers the calling thread to the background priority; false when that could not be set.
bool lowerThisThread();

// The nice value of the threads of such pipelines (or the program's own, when that is lower).
constexpr int niceValue = 10;

} // namespace BackgroundTaskPool
