/*
 * Encodes the text with libqrencode and paints its module grid onto a white RGB32 image. The code
 * is held by a unique_ptr, so QRcode_free runs on every return path.
 */
#include "QrCode.h"

#include <QColor>
#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace QrCode {

namespace {

struct QrCodeFree {
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeFree>;

} // namespace

QImage qrImage(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    // Version 0: the smallest version that holds the data.
    const QrCodePtr code{QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                           0, QR_ECLEVEL_M)};
    // A missing or empty code gives a null image, the same as an empty text.
    if (!code || code->width <= 0)
        return {};

    const int modules = code->width;
    // Side in pixels: a code 21 modules wide gives (21 + 2·2)·8 = 200.
    const int side = (modules + 2 * quietModules) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each byte: the module is dark.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + quietModules) * moduleSize, (y + quietModules) * moduleSize, moduleSize,
                                 moduleSize, Qt::black);
        }
    }
    return image;
}

} // namespace QrCode
