// Shared pieces of the media tests: the Qt application they need, the generated clips and
// waiting on the event loop.
#pragma once

#include "MediaPlayer.h"

#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace MediaTest {

// QVideoSink needs a GUI application; no display is used.
inline void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    static int argc = 1;
    static char name[] = "media-test";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the test process
}

inline QString clip(const QString &name)
{
    return QDir(QStringLiteral(VANTELO_CLIPS_DIR)).filePath(name);
}

// Beyond the player's own 20 s limit for opening a file, after which it says it is stalled and
// goes on waiting; CI runs on two loaded cores.
constexpr int openTimeoutMs = 25000;

template <typename Predicate> bool waitFor(Predicate predicate, int timeoutMs = openTimeoutMs)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

inline bool waitForStatus(MediaPlayer &player, int timeoutMs = openTimeoutMs)
{
    return waitFor([&] { return player.status() != MediaPlayer::Status::unknown; }, timeoutMs);
}

constexpr double frameSeconds = 1.0 / 30.0; // the clips run at 30 frames per second

class MediaFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
};

} // namespace MediaTest
