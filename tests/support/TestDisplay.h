// The one GUI application of a window test process, on the virtual X display that the
// WindowsDisplay fixture started.
#pragma once

#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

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
