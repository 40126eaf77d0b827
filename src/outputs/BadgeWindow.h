// One monitor badge: a borderless, click-through window above the output windows with the
// output's short title in large type and its detail below, on a dark rounded plate. Painted
// with QPainter into the window's backing store, so it is on screen as soon as it is mapped:
// a badge needs no OpenGL context of its own, whose first frame can take seconds on a loaded
// machine with several badges at once.
#pragma once

#include <QFont>
#include <QList>
#include <QRasterWindow>
#include <QString>

class BadgeWindow : public QRasterWindow {
    Q_OBJECT

public:
    BadgeWindow(const QString &title, const QString &detail);

    // Centres the badge on `frame` (Qt global coordinates); on a frame smaller than the badge
    // (a preview window) the whole badge shrinks to fit, so the title stays whole. Where the
    // centre would cover one of `clearOf` (the badges of other outputs inside this frame, such
    // as the preview windows on this computer's screen) the badge moves within its frame to the
    // free place nearest the centre, shrinking further where it must; only a frame without any
    // free place leaves it centred.
    void placeOn(const QRect &frame, const QList<QRect> &clearOf = {});

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    // The badge's size before any shrinking, and the scale placeOn() chose.
    QSizeF naturalSize() const;
    double scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QFont detailFont() const;

    QString m_title;
    QString m_detail;
    double m_scale = 1.0;
};
