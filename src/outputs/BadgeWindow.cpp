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
// Moving a badge clear of others: the room kept between badges, and how far it may shrink
// (in steps) where no place of its size is free.
constexpr int clearance = 12;
constexpr double shrinkStep = 0.85;
constexpr double minimumShrink = 0.4;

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

void BadgeWindow::placeOn(const QRect &frame, const QList<QRect> &clearOf)
{
    const QSizeF natural = naturalSize();
    const double fit = std::min({1.0, frame.width() / natural.width(), frame.height() / natural.height()});
    const auto sized = [&](double scale) {
        return QSize(int(std::floor(natural.width() * scale)), int(std::floor(natural.height() * scale))).expandedTo(QSize(1, 1));
    };
    m_scale = fit;
    QRect geometry(QPoint(0, 0), sized(fit));
    geometry.moveCenter(frame.center());

    QList<QRect> taken;
    for (const QRect &other : clearOf) {
        if (other.intersects(frame))
            taken.append(other);
    }
    const auto isFree = [&](const QRect &place) {
        return frame.contains(place) && std::none_of(taken.begin(), taken.end(), [&](const QRect &other) {
                   return other.intersects(place);
               });
    };
    if (!isFree(geometry)) {
        bool placed = false;
        for (double scale = fit; !placed && scale >= fit * minimumShrink; scale *= shrinkStep) {
            const QSize size = sized(scale);
            // The centre, and beside each taken place on its four sides, centred on the frame's
            // middle along that side and kept inside the frame.
            QList<QRect> candidates;
            const auto candidate = [&](int x, int y) {
                x = std::clamp(x, frame.left(), std::max(frame.left(), frame.right() + 1 - size.width()));
                y = std::clamp(y, frame.top(), std::max(frame.top(), frame.bottom() + 1 - size.height()));
                candidates.append(QRect(QPoint(x, y), size));
            };
            const QPoint middle = frame.center() - QPoint(size.width() / 2, size.height() / 2);
            candidate(middle.x(), middle.y());
            for (const QRect &other : std::as_const(taken)) {
                candidate(middle.x(), other.bottom() + 1 + clearance);
                candidate(middle.x(), other.top() - clearance - size.height());
                candidate(other.right() + 1 + clearance, middle.y());
                candidate(other.left() - clearance - size.width(), middle.y());
            }
            const auto distance = [&](const QRect &place) { return (place.center() - frame.center()).manhattanLength(); };
            for (const QRect &place : std::as_const(candidates)) {
                if (isFree(place) && (!placed || distance(place) < distance(geometry))) {
                    geometry = place;
                    m_scale = scale;
                    placed = true;
                }
            }
        }
    }
    const QSize size = geometry.size();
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
