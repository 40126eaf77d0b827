#include "BadgeWindow.h"

#include "OutputScreens.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double cornerRadius = 32;
constexpr double horizontalPadding = 60;
constexpr double verticalPadding = 40;
constexpr double lineSpacing = 10;
constexpr int titlePixels = 96;
constexpr int detailPixels = 22;

// The plate: dark grey at 94 % over black (without a compositor the window cannot be
// translucent, so the blend is done here).
const QColor plateColour = QColor::fromRgbF(0.17f * 0.94f, 0.17f * 0.94f, 0.18f * 0.94f);
const QColor titleColour = Qt::white;
// White at 60 % over the plate.
const QColor detailColour = QColor::fromRgbF(0.6f + 0.4f * plateColour.redF(), 0.6f + 0.4f * plateColour.greenF(),
                                             0.6f + 0.4f * plateColour.blueF());

QRegion roundedRegion(const QSize &size, double radius)
{
    QBitmap bitmap(size);
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.end();
    return QRegion(bitmap);
}

} // namespace

BadgeWindow::BadgeWindow(const QString &title, const QString &detail) : m_title(title), m_detail(detail)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint
             | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
}

QFont BadgeWindow::titleFont() const
{
    QFont font;
    font.setPixelSize(titlePixels);
    font.setBold(true);
    return font;
}

QFont BadgeWindow::detailFont() const
{
    QFont font;
    font.setPixelSize(detailPixels);
    return font;
}

QSizeF BadgeWindow::naturalSize() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    const double width = std::max(title.horizontalAdvance(m_title), detail.horizontalAdvance(m_detail));
    return QSizeF(std::ceil(width) + 2 * horizontalPadding,
                  std::ceil(title.height() + lineSpacing + detail.height()) + 2 * verticalPadding);
}

void BadgeWindow::placeOn(const QRect &frame)
{
    const QSizeF natural = naturalSize();
    m_scale = std::min({1.0, frame.width() / natural.width(), frame.height() / natural.height()});
    const QSize size = QSize(int(std::floor(natural.width() * m_scale)), int(std::floor(natural.height() * m_scale)))
                           .expandedTo(QSize(1, 1));
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(frame.center());
    if (QScreen *screen = OutputScreens::screenFor(frame))
        setScreen(screen);
    setGeometry(geometry);
    // The rounded shape is a window mask, which needs no compositor either.
    setMask(roundedRegion(size, cornerRadius * m_scale));
}

void BadgeWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size()), plateColour);

    // Drawn at the natural size and scaled as a whole, centred in the window.
    const QSizeF natural = naturalSize();
    painter.translate((width() - natural.width() * m_scale) / 2, (height() - natural.height() * m_scale) / 2);
    painter.scale(m_scale, m_scale);

    const QFontMetricsF titleMetrics(titleFont());
    const QRectF titleBox(0, verticalPadding, natural.width(), titleMetrics.height());
    painter.setFont(titleFont());
    painter.setPen(titleColour);
    // drawText() draws the text as it is: no markup, no mnemonic.
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_title);

    const QFontMetricsF detailMetrics(detailFont());
    const QRectF detailBox(0, titleBox.bottom() + lineSpacing, natural.width(), detailMetrics.height());
    painter.setFont(detailFont());
    painter.setPen(detailColour);
    painter.drawText(detailBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_detail);
}
