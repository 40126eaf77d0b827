#include "JpegEncoder.h"

#include <QBuffer>

#include <algorithm>

namespace JpegEncoder {

QByteArray encode(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    // JPEG has no alpha; flattening here keeps the writer from guessing.
    const QImage opaque = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!opaque.save(&buffer, "JPEG", std::clamp(quality, 0, 100)))
        return {};
    return bytes;
}

} // namespace JpegEncoder
