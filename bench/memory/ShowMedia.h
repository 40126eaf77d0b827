// Show media against its bare decode: the program itself (on a virtual X display of its own and
// a fresh profile) playing N copies of a 1080p, 4K or 8K clip (all moving pictures) in N preview
// windows, taken live as an operator takes them, and, in the same run, GStreamer alone
// decoding the same N files at their rate with the decoder threads the program gives them
// (`filesrc ! qtdemux ! h264parse ! avdec_h264 max-threads=T ! fakesink sync=true` in a child
// gst-launch-1.0). For each: the CPU in cores over the first minute and, apart, after it (the
// program's first minute holds its thumbnail strip's decode), the resident size at its peak
// (VmHWM) and at the end, the threads, and the resident size every 2 s; for the program also the
// frames its players left out as too late, a failure when there were any. A sample may also ask
// the program for its synchronisation report (positions and rates at 8 s, and 2 s after a seek
// to 12 s).
#pragma once

#include <QString>
#include <QStringList>

namespace ShowMedia {

struct Options {
    QString program;     // the program to measure
    QString clips;       // where the clips are, or are made on first use
    QString makeClips;   // scripts/make-clips
    int seconds = 100;   // how long each process is measured
    int cpuFromSeconds = 10; // the CPU window starts here (once playing)
    int steadyFromSeconds = 60; // the first minute's window ends here and the steady one starts
};

// The file of the clip named `name` (1080, 4k, 8k) in the clips folder, made on first use; empty,
// with the failure printed, when it could not be made.
QString clipFile(const Options &options, const QString &name);

// Runs each sample of `samples` ("1080:1", "4k:4", "8k:4:report", ...: clip, videos, and
// "report" for the synchronisation report) and prints its lines.
void run(const Options &options, const QStringList &samples);

} // namespace ShowMedia
