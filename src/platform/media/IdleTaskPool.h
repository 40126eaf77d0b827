// Streaming threads that give way to every other thread of the program: for pipelines that
// decode in the background (still pictures, the timeline's thumbnails) beside players that must
// keep their rate. Each of such a pipeline's tasks gets a thread of its own at the idle
// scheduling class (SCHED_IDLE), from its start, so that what the thread starts in turn (a
// decoder's own threads) inherits it. The threads are never handed back to GStreamer's shared
// pool: a thread cannot always be raised back (that takes a privilege), and a player's task must
// never run on a lowered one.
#pragma once

typedef struct _GstElement GstElement;

namespace IdleTaskPool {

// Every task that `pipeline` creates from now on runs on such a thread. Call before the
// pipeline leaves the NULL state; it takes the pipeline bus's synchronous handler.
void adopt(GstElement *pipeline);

// Lowers the calling thread to the idle scheduling class (or, where that is refused, to the
// lowest nice value); false when neither could be set.
bool lowerThisThread();

} // namespace IdleTaskPool
