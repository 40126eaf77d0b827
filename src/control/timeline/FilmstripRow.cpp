/*
 * Paints the thumbnail cells that fall in the visible window of a scrolled strip. setFilmstrip
 * keeps a single framesChanged connection, so only the current filmstrip triggers repaints;
 * changes to width or scroll repaint through geometryInputChanged. paint shares the strip width
 * evenly among the frames, starts at the first cell under contentX and stops once a cell begins
 * past the right edge.
 */
#include "FilmstripRow.h"

#include "Filmstrip.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

FilmstripRow::FilmstripRow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFillColor(Qt::black);
    connect(this, &FilmstripRow::geometryInputChanged, this, [this] { update(); });
}

QObject *FilmstripRow::filmstripObject() const
{
    return m_filmstrip.data();
}

void FilmstripRow::setFilmstrip(QObject *strip)
{
    auto *filmstrip = qobject_cast<Filmstrip *>(strip);
    if (m_filmstrip == filmstrip)
        return;
    // Disconnecting the stored handle stops the old filmstrip from repainting this row; an empty
    // handle is simply ignored.
    disconnect(m_framesConnection);
    m_filmstrip = filmstrip;
    if (filmstrip)
        m_framesConnection = connect(filmstrip, &Filmstrip::framesChanged, this, [this] { update(); });
    emit filmstripChanged();
    update();
}

void FilmstripRow::paint(QPainter *painter)
{
    int pictures = 0;
    const QList<QImage> frames = m_filmstrip ? m_filmstrip->frames() : QList<QImage>();
    if (!frames.isEmpty() && m_stripWidth > 0) {
        const double cell = m_stripWidth / double(frames.size());
        const double h = height();
        const double right = m_contentX + width();
        // For example, stripWidth 1000 with 20 frames gives cells 50 wide. At contentX 120 drawing
        // starts at cell 2, which begins at 100 and is drawn from −20.
        const auto first = qsizetype(std::max(0.0, std::floor(m_contentX / cell)));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QColor empty = QColor::fromRgbF(1, 1, 1, 0.04f);
        for (qsizetype i = first; i < frames.size(); ++i) {
            const double left = double(i) * cell;
            if (left > right)
                break;
            const QRectF target(left - m_contentX, 0, cell, h);
            const QImage &image = frames.at(i);
            if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
                painter->fillRect(target, empty);
                continue;
            }
            // The part of the picture with the cell's proportions, centred: the picture fills
            // the cell and what overflows is cut off.
            const double scale = std::max(cell / image.width(), h / image.height());
            // For example, a 160 × 90 picture in a 50 × 54 cell has scale max(0.3125, 0.6) = 0.6.
            // The source is then 83.3 × 90, taken from x 38.3.
            const double sourceW = std::min(double(image.width()), cell / scale);
            const double sourceH = std::min(double(image.height()), h / scale);
            const QRectF source((image.width() - sourceW) / 2, (image.height() - sourceH) / 2, sourceW, sourceH);
            painter->drawImage(target, image, source);
            ++pictures;
        }
    }
    m_paintedPictures = pictures;
}
