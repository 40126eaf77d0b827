// JPEG bytes of a picture, for sending preview frames over the network.
#pragma once

#include <QByteArray>
#include <QImage>

namespace JpegEncoder {

// Quality from 0 to 100 (clamped). Empty bytes when the picture is null or cannot be encoded.
QByteArray encode(const QImage &image, int quality);

} // namespace JpegEncoder
