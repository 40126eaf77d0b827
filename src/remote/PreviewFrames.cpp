/*
 * Finds the video for previews and turns one of its decoded frames into JPEG bytes. The path from
 * videoOf is what jpeg is later given, and the grabber passed in keeps its decoder between calls.
 */
#include "PreviewFrames.h"

#include "FrameGrabber.h"
#include "JpegEncoder.h"
#include "PlayerEngine.h"

#include <cmath>

namespace PreviewFrames {

QString videoOf(const PlayerEngine *engine)
{
    if (!engine)
        return {};
    const VideoTrack *track = engine->filmstripTrack();
    if (!track && !engine->tracks().isEmpty())
        track = engine->tracks().first();
    return track ? track->url().toLocalFile() : QString();
}

std::optional<QByteArray> jpeg(FrameGrabber &frames, const QString &path, double seconds)
{
    GrabOptions options;
    options.box = box;
    options.tolerance = toleranceSeconds;
    // NaN, infinities and negative times all become 0, so -2 or nan asks for the first frame.
    const double at = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    const GrabbedFrame frame = frames.frameNow(path, at, options);
    if (!frame.ok())
        return std::nullopt;
    QByteArray bytes = JpegEncoder::encode(frame.image, jpegQuality);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace PreviewFrames
