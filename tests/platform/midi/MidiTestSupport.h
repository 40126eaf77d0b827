// What the MIDI tests share: a Qt application for timers and event loops (GoogleTest's main
// makes none), and waiting while the event loop runs.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace MidiTestSupport {

inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "midi-tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
template <typename Condition>
bool runEventLoopUntil(Condition condition, std::chrono::milliseconds timeout)
{
    application();
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

inline void runEventLoopFor(std::chrono::milliseconds duration)
{
    runEventLoopUntil([] { return false; }, duration);
}

} // namespace MidiTestSupport
