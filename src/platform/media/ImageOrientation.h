// The orientation a video asks to be shown in (GStreamer's image-orientation tag: "rotate-90",
// "flip-rotate-180", ...), applied to still pictures taken from it.
#pragma once

#include <QImage>
#include <QString>

namespace ImageOrientation {

struct Orientation {
    int clockwiseDegrees = 0; // 0, 90, 180 or 270
    bool flipped = false;     // mirrored left to right before the rotation

    bool swapsAxes() const { return clockwiseDegrees == 90 || clockwiseDegrees == 270; }
    friend bool operator==(const Orientation &, const Orientation &) = default;
};

// Unknown or absent values read as upright.
Orientation fromTag(const QString &tag);

// The picture as it should be shown.
QImage apply(const QImage &image, Orientation orientation);

} // namespace ImageOrientation
