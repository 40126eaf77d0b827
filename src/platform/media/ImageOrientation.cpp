/*
 * Parses GStreamer's image-orientation tag into a rotation and a flip, and applies them to a
 * picture: mirror first, then turn clockwise.
 */
#include "ImageOrientation.h"

#include <QTransform>

namespace ImageOrientation {

Orientation fromTag(const QString &tag)
{
    static const QString rotate = QStringLiteral("rotate-");
    static const QString flipRotate = QStringLiteral("flip-rotate-");
    Orientation orientation;
    QString degrees;
    if (tag.startsWith(flipRotate)) {
        orientation.flipped = true;
        degrees = tag.mid(flipRotate.size());
    } else if (tag.startsWith(rotate)) {
        degrees = tag.mid(rotate.size());
    } else {
        return {};
    }
    bool ok = false;
    const int value = degrees.toInt(&ok);
    // An unlisted angle or non-numeric suffix ("rotate-45", "rotate-x") gives upright, dropping a
    // flip already seen.
    if (!ok || (value != 0 && value != 90 && value != 180 && value != 270))
        return {};
    orientation.clockwiseDegrees = value;
    return orientation;
}

QImage apply(const QImage &image, Orientation orientation)
{
    // Mirroring precedes rotating, so "flip-rotate-90" mirrors left to right, then turns 90°.
    QImage shown = orientation.flipped ? image.mirrored(true, false) : image;
    if (orientation.clockwiseDegrees != 0)
        shown = shown.transformed(QTransform().rotate(orientation.clockwiseDegrees));
    return shown;
}

} // namespace ImageOrientation
