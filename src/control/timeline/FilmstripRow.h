// The timeline's row of thumbnails: one cell per slot of the thumbnail strip, each picture
// filling its cell (cropped, aspect kept), an empty slot a faint field. Redrawn on every
// picture that arrives. Only as wide as the visible window: it draws the cells that
// `contentX` scrolls into it.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class Filmstrip;

class FilmstripRow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *filmstrip READ filmstripObject WRITE setFilmstrip NOTIFY filmstripChanged)
    // Width of the whole strip on the content (its share of the zoomed band).
    Q_PROPERTY(double stripWidth MEMBER m_stripWidth NOTIFY geometryInputChanged)
    Q_PROPERTY(double contentX MEMBER m_contentX NOTIFY geometryInputChanged)
    // Pictures drawn by the last paint, for tests (painting may run on the render thread while
    // the main thread waits, so it notifies nothing).
    Q_PROPERTY(int paintedPictures READ paintedPictures)

public:
    explicit FilmstripRow(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QObject *filmstripObject() const;
    void setFilmstrip(QObject *strip);
    int paintedPictures() const { return m_paintedPictures; }

signals:
    void filmstripChanged();
    void geometryInputChanged();

private:
    QPointer<Filmstrip> m_filmstrip;
    QMetaObject::Connection m_framesConnection;
    double m_stripWidth = 0;
    double m_contentX = 0;
    int m_paintedPictures = 0;
};
