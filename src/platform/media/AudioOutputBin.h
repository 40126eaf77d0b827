// The sound end of a player's pipeline: the real audio sink inside a bin of our own, so that a
// failing sink costs the sound and nothing else. Left alone, a sink's flow error (an audio
// interface unplugged, a sound server restarting) travels upstream to the demuxer, which stops
// the picture with it, and its error message makes every bin above it give up its state change.
//
// The bin keeps both to itself. From the sink's first error on, it swallows whatever reaches it
// (upstream hears that all is well) and, in place of the error, posts one element message that
// isFailure() recognises. replaceWithSilentSink() then puts a sink in place of the failed one
// that keeps the time without a sound device, so that prerolls, seeks and the end of the stream
// go on as before. A sink that cannot even be opened gets that silent sink at once, in the state
// change that opened it (playbin opens the sink it is given before it knows whether the file has
// sound). The message is posted only once sound has reached the bin: a file without sound has no
// sound output to lose.
#pragma once

#include "GstPtr.h"

#include <QString>

#include <atomic>
#include <memory>

class AudioOutputBin {
public:
    // Wraps `sink`; null when GStreamer refuses it.
    static std::shared_ptr<AudioOutputBin> make(GstPtr<GstElement> sink);

    // The bin, to be handed to playbin as its audio sink.
    GstElement *element() const { return m_bin.get(); }
    // Any thread: whether `message` says that the sound output of some bin failed.
    static bool isFailure(GstMessage *message);
    // What the failure message says went wrong.
    static QString failureText(GstMessage *message);
    // Blocks while the failed sink stops: call it off the main thread, once after the failure.
    // Nothing to do when the silent sink is in place already.
    void replaceWithSilentSink();

private:
    AudioOutputBin() = default;

    GstPtr<GstElement> m_bin;
};
