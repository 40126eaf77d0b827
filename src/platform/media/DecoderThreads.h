// How many threads a frame-threaded software decoder of a played video may use. Such a decoder
// keeps a frame in flight per thread, each with its own picture buffers and working memory
// (measured with 8 threads on a 1080p H.264 stream: over 130 MB for one player), while the
// player only ever shows one frame at a time and a thread or two keep up with 1080p at 30 fps.
// So the count follows the stream's pixel rate: two threads per 1080p30's worth, up to the
// machine's cores, and fewer for large pictures, whose every thread costs more (four threads
// for 3840×2160, two for 7680×4320).
#pragma once

typedef struct _GstElement GstElement;

namespace DecoderThreads {

// The thread count for a stream of `width` × `height` at `framesPerSecond` (0 or less when not
// known: counted as 30) on a machine with `cores` cores.
int forStream(int width, int height, double framesPerSecond, int cores);

// Bounds the decoder's threads once it learns its stream's format, before it opens its codec.
// Elements without a "max-threads" property are left alone.
void bound(GstElement *decoder);

} // namespace DecoderThreads
