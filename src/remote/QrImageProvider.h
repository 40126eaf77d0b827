// Serves QR codes to QML: "image://remoteqr/<text>" is the QR code of <text> (percent-encoded),
// so the control window's remote sheet can show the remote address without linking this library.
#pragma once

#include <QQuickImageProvider>

class QrImageProvider final : public QQuickImageProvider {
public:
    // The provider's name in image URLs.
    static constexpr const char *name = "remoteqr";

    QrImageProvider();

    // A null image (QML's Image then reports an error) when the text cannot be encoded.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
