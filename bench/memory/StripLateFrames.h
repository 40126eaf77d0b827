// A shown player's late frames with and without the timeline's thumbnail strip of its own video:
// one GstPlayer of the 4K show clip plays from the start (its frames taken by a view, as an output
// window takes them), first alone, then while the real strip (Filmstrip on a FrameGrabber, as the
// program makes it) decodes the same file a second time; each pair as the machine is and with
// threads at the players' priority competing for every core. For each run: the frames its sink
// left out as too late (GStreamer's own count of them), the frames that reached the view against
// the clip's rate, the player's picture's worst lag behind the clock, and the thumbnails made.
#pragma once

#include <QString>

namespace StripLateFrames {

struct Options {
    QString clip;     // the 4K show clip
    int seconds = 20; // each run plays this long
    int spinners = 0; // competing threads in the loaded runs; 0: half the cores
};

void run(const Options &options);

} // namespace StripLateFrames
