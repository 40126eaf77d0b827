// The turn of a played video's frames (its image-orientation tag) without a copy of every frame
// that needs none. GStreamer's videoflip copies each frame even when it turns nothing (measured:
// 2.6 ms of CPU for every 3840×2160 frame; 27 ms at 7680×4320, where each 50 MB buffer is
// mapped afresh), and nearly every video is upright.
#pragma once

typedef struct _GstElement GstElement;

namespace VideoFlip {

// Lets the frames pass `flip` (a videoflip turning by the tag) untouched until a tag of the
// stream asks for a turn; from then on the element turns them, and again passes them once a tag
// says upright. Before streaming starts.
void passUntilTurned(GstElement *flip);

} // namespace VideoFlip
