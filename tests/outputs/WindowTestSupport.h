// What the output window tests share: the GUI application on the virtual display, a player that
// only has frames, a 4:3 test picture, and reading back what a window shows.
#pragma once

#include "FrameHub.h"
#include "MediaPlayer.h"
#include "TestDisplay.h"

#include <QColor>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>

// A player that is nothing but a frame hub: the tests publish the frames themselves.
class StillPlayer : public MediaPlayer {
public:
    using MediaPlayer::MediaPlayer;

    Status status() const override { return Status::ready; }
    QString errorText() const override { return {}; }
    double duration() const override { return 10; }
    QSize presentationSize() const override { return {160, 120}; }
    float volume() const override { return 1; }
    void setVolume(float) override {}
    bool isMuted() const override { return false; }
    void setMuted(bool) override {}
    void pause() override {}
    void play() override {}
    void seekTo(double, Completion done) override
    {
        if (done)
            done(true);
    }
    void preroll(Completion done) override
    {
        if (done)
            done(true);
    }
    void startAt(qint64) override {}
    bool isPlaying() const override { return false; }
    double currentTime() const override { return 0; }
    qint64 clockNow() const override { return 0; }
    FrameHub *frameHub() override { return &hub; }

    FrameHub hub;
};

// A 4:3 picture: a thin green band at the top, a thin yellow band at the bottom, red on the
// left half and blue on the right half in between. Each band is 1/12 of the height, so filling
// a 16:9 view crops both away exactly while stretching keeps them.
inline QImage testPicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb colour = x < 80 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
            if (y < 10)
                colour = qRgb(0, 255, 0);
            else if (y >= 110)
                colour = qRgb(255, 255, 0);
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

// As the media layer delivers frames: BGRx, which is RGB32's byte order on little-endian.
inline QVideoFrame videoFrame(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRX8888));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
    frame.unmap();
    return frame;
}

inline void publish(FrameHub &hub, const QImage &picture)
{
    hub.publish(videoFrame(picture));
    QCoreApplication::processEvents();
}

inline bool waitUntilExposed(QWindow *window)
{
    return QTest::qWaitFor([window] { return window->isExposed(); }, 30000);
}

// What the window shows now, in its own pixels.
inline QImage grab(QQuickWindow *window)
{
    return window->grabWindow().convertToFormat(QImage::Format_RGB32);
}

inline bool near(QColor actual, QColor wanted, int tolerance = 40)
{
    return std::abs(actual.red() - wanted.red()) <= tolerance && std::abs(actual.green() - wanted.green()) <= tolerance
        && std::abs(actual.blue() - wanted.blue()) <= tolerance;
}

inline std::string describe(QColor colour)
{
    return "rgb(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", "
        + std::to_string(colour.blue()) + ")";
}
