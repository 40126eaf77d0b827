// What a demuxer's own task is doing. decodebin drops the errors of an element while it is still
// bringing that element up, and a demuxer that reads in its own task can fail inside that window
// (a truncated MP4, now and then; often on a busy machine): the pipeline then waits for ever
// without a word, and the demuxer's task stands paused. Those who wait for such a pipeline look
// here instead of waiting for an error that never comes.
#pragma once

#include <gst/gst.h>

namespace DemuxerTask {

// Whether `element` is a demuxer (by its factory's class).
bool isDemuxer(GstElement *element);

// The task that reads `demuxer`'s input has paused (a failure, or the end of its data).
bool paused(GstElement *demuxer);

// How many streams `demuxer` has put out.
int streamCount(GstElement *demuxer);

// `demuxer` has put out streams and told every one of them its end: a task paused then has read
// all of the data, which is no failure.
bool endedEveryStream(GstElement *demuxer);

} // namespace DemuxerTask
