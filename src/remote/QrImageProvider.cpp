#include "QrImageProvider.h"

#include "QrCode.h"

#include <QUrl>

QrImageProvider::QrImageProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Image)
{
}

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    // The module grid is drawn at its own size; QML scales it without smoothing.
    QImage image = QrCode::qrImage(QUrl::fromPercentEncoding(id.toUtf8()));
    if (size)
        *size = image.size();
    return image;
}
