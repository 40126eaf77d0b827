// What the window tests share: the one GUI application on the virtual display, a player that
// only has frames, a 4:3 test picture, and reading back what a window shows.
#pragma once

#include "FrameHub.h"
#include "MediaPlayer.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>

// The GUI application of this test process, on the display the fixture started (its number is
// in the file named by VANTELO_TEST_DISPLAY_FILE), else on $DISPLAY; null without an X display.
inline QGuiApplication *windowTestApp()
{
    static QGuiApplication *app = nullptr;
    if (app)
        return app;
    const QByteArray displayFile = qgetenv("VANTELO_TEST_DISPLAY_FILE");
    if (!displayFile.isEmpty()) {
        QFile file(QString::fromLocal8Bit(displayFile));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        qputenv("DISPLAY", ":" + file.readAll().trimmed());
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The software scene graph draws no video; Mesa's llvmpipe does.
    qputenv("QT_QUICK_BACKEND", "rhi");
    qputenv("QSG_RHI_BACKEND", "opengl");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    static int argc = 1;
    static char name[] = "window-test";
    static char *argv[] = {name, nullptr};
    // Never deleted: tearing a GUI application down during static destruction is not safe.
    app = new QGuiApplication(argc, argv);
    return app;
}

// Skips the test where there is no X display at all; a fixture that promised one and failed
// fails the test instead.
#define REQUIRE_WINDOWS()                                                                          \
    do {                                                                                           \
        if (!windowTestApp()) {                                                                    \
            if (!qEnvironmentVariableIsEmpty("VANTELO_TEST_DISPLAY_FILE"))                         \
                FAIL() << "the virtual display of the fixture cannot be reached";                  \
            GTEST_SKIP() << "no X display";                                                        \
        }                                                                                          \
    } while (false)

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
    return QTest::qWaitFor([window] { return window->isExposed(); }, 5000);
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
