// The QR code of a text as a picture, for the remote sheet: the text's UTF-8 bytes at error
// correction level M, one module an 8-by-8-pixel square, black on white.
#pragma once

#include <QImage>
#include <QString>

namespace QrCode {

// Pixels per module.
constexpr int moduleSize = 8;
// White modules around the code: the sheet's white plate adds its own margin, together enough
// quiet zone for phone cameras.
constexpr int quietModules = 2;

// A null image when the text cannot be encoded (empty, or too long for any QR version).
QImage qrImage(const QString &text);

} // namespace QrCode
