// The preview pictures the remote shows while scrubbing: small JPEGs of the video the timeline
// shows, decoded on the calling thread.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

class FrameGrabber;
class PlayerEngine;

namespace PreviewFrames {

inline constexpr QSize box{360, 360};
inline constexpr double toleranceSeconds = 0.5;
inline constexpr int jpegQuality = 60;
// Decoders kept between requests: scrubbing asks for frames of one video at a time.
inline constexpr int cachedFiles = 1;

// Main thread: the file of the timeline's video, else of the first video; empty without one
// (or without an engine).
QString videoOf(const PlayerEngine *engine);

// Any thread, blocking: the picture at `seconds` (0 when negative) within the box, as JPEG;
// none when the file cannot be opened or decoded there. The grabber keeps the file's decoder
// for the next request.
std::optional<QByteArray> jpeg(FrameGrabber &frames, const QString &path, double seconds);

} // namespace PreviewFrames
