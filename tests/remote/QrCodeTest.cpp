// The QR code of a text: it decodes to the text again (read with zbarimg), its modules are hard
// squares, and a text that no code can hold gives no picture.
#include "QrCode.h"
#include "QrImageProvider.h"
#include "ZbarDecoder.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct QrCase {
    const char *name;
    const char *text;
};

void PrintTo(const QrCase &c, std::ostream *os) { *os << c.name; }

class QrCodeDecodes : public ::testing::TestWithParam<QrCase> {};

TEST_P(QrCodeDecodes, ToTheTextItWasMadeOf)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QImage image = QrCode::qrImage(text);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height());
    EXPECT_EQ(image.width() % QrCode::moduleSize, 0);
    // Version 1 has 21 modules a side, every further version 4 more.
    const int modules = image.width() / QrCode::moduleSize - 2 * QrCode::quietModules;
    EXPECT_GE(modules, 21);
    EXPECT_EQ((modules - 21) % 4, 0);
    // Black and white only: no grey edge for the camera to guess at.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << x << "," << y;
        }
    }
    EXPECT_EQ(ZbarDecoder::decode(image), text);
}

INSTANTIATE_TEST_SUITE_P(Table, QrCodeDecodes, ::testing::Values(
    QrCase{"RemoteAddress", "http://192.168.1.20:8090/?code=4821"},
    QrCase{"LocalhostAddress", "http://localhost:8090/?code=1000"},
    QrCase{"NonAsciiText", "Bühne – Saal 2"},
    QrCase{"LongText", "http://10.0.0.5:8090/?code=9999&padding=0123456789012345678901234567890123456789"
                       "0123456789012345678901234567890123456789"}),
    [](const ::testing::TestParamInfo<QrCase> &row) { return std::string(row.param.name); });

TEST(QrCode, TextThatNoCodeHoldsGivesNoImage)
{
    EXPECT_TRUE(QrCode::qrImage(QString()).isNull());
    // The largest code holds 2,331 bytes at level M.
    EXPECT_TRUE(QrCode::qrImage(QString(3000, QLatin1Char('x'))).isNull());
}

// QML asks for "image://remoteqr/" followed by the percent-encoded text.
TEST(QrImageProvider, DecodesItsIdAndReportsTheSize)
{
    QrImageProvider provider;
    const QString address = QStringLiteral("http://192.168.1.20:8090/?code=4821&x=50%");
    QSize size;
    const QImage image = provider.requestImage(QString::fromLatin1(QUrl::toPercentEncoding(address)), &size, QSize(170, 170));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(size, image.size());
    EXPECT_EQ(ZbarDecoder::decode(image), address);

    EXPECT_TRUE(provider.requestImage(QString(), &size, QSize()).isNull());
}

} // namespace
