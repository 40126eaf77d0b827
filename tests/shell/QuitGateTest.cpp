// The gate in front of Qt's quit, in a running event loop with real windows: an operator's quit
// (the Quit command, the control window's closing) is asked about once and, refused, closes no
// window and ends nothing; any other quit passes unasked.
#include "QuitGate.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

QGuiApplication &application()
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quit-gate-test";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv); // kept for the whole test process
    }();
    return *app;
}

// As the control window's QML does: its closing asks Qt to quit, on a later turn of the loop.
class ControlWindow : public QWindow {
protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWindow::closeEvent(event);
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

// The loop's exit code when the steps end it themselves: no quit came through.
constexpr int stillRunning = 7;

class QuitGateTest : public ::testing::Test {
protected:
    QuitGateTest()
    {
        // A quit that an earlier case's control window queued as Qt's quit closed it.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        for (QWindow *window : {static_cast<QWindow *>(&control), &output}) {
            window->resize(200, 100);
            window->show();
        }
        gate.watch(&control);
    }

    // Runs `steps` inside the application's event loop; the loop's exit code.
    int runLoop(const std::function<void()> &steps)
    {
        QTimer::singleShot(0, [&] { steps(); });
        return QGuiApplication::exec();
    }

    QGuiApplication &app = application(); // before the gate, which watches it
    int asked = 0;
    bool answer = false;
    int calledOff = 0;
    QuitGate gate{[this] {
                      ++asked;
                      return answer;
                  },
                  [this] { ++calledOff; }};
    ControlWindow control;
    QWindow output; // an output window, which Qt's quit closes as well
};

TEST_F(QuitGateTest, ARefusedQuitClosesNothingAndEndsNothing)
{
    const int exitCode = runLoop([&] {
        gate.requestQuit();
        EXPECT_EQ(asked, 1);
        control.close(); // the desktop's close button
        EXPECT_EQ(asked, 2);
        QTimer::singleShot(0, [] { QCoreApplication::exit(stillRunning); });
    });
    EXPECT_EQ(exitCode, stillRunning) << "a refused quit ended the loop";
    EXPECT_TRUE(control.isVisible());
    EXPECT_TRUE(output.isVisible());
    EXPECT_FALSE(gate.isQuitting());
}

TEST_F(QuitGateTest, AnAcceptedQuitIsAskedOnceAndEndsTheLoop)
{
    answer = true;
    const int exitCode = runLoop([&] { control.close(); });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(asked, 1) << "the quit that the closing led to was asked about again";
    EXPECT_FALSE(output.isVisible());
    EXPECT_TRUE(gate.isQuitting());
}

TEST_F(QuitGateTest, TheQuitCommandAcceptedIsAskedOnce)
{
    answer = true;
    const int exitCode = runLoop([&] { gate.requestQuit(); });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(control.isVisible());
    EXPECT_FALSE(output.isVisible());
}

// An update's or a move's quit: its script starts only once the quit is agreed, and a script that
// does not start leaves the program running and the next quit asked about again.
TEST_F(QuitGateTest, AHandOverRunsOnlyOnceTheQuitIsAgreedAndAFailedOneEndsNothing)
{
    int handOvers = 0;
    const auto handOver = [&handOvers](bool started) {
        return [&handOvers, started] {
            ++handOvers;
            return started;
        };
    };
    const int exitCode = runLoop([&] {
        EXPECT_FALSE(gate.requestQuit(handOver(true))) << "refused";
        EXPECT_EQ(handOvers, 0) << "the script started for an operator who stays";
        answer = true;
        EXPECT_FALSE(gate.requestQuit(handOver(false))) << "the script did not start";
        EXPECT_EQ(handOvers, 1);
        EXPECT_EQ(calledOff, 1);
        EXPECT_FALSE(gate.isQuitting());
        answer = false;
        control.close();
        EXPECT_EQ(asked, 3) << "the next quit is asked about again";
        QTimer::singleShot(0, [] { QCoreApplication::exit(stillRunning); });
    });
    EXPECT_EQ(exitCode, stillRunning);
    EXPECT_TRUE(control.isVisible());

    answer = true;
    EXPECT_EQ(runLoop([&] { EXPECT_TRUE(gate.requestQuit(handOver(true))); }), 0);
    EXPECT_EQ(handOvers, 2);
    EXPECT_EQ(calledOff, 1);
    EXPECT_FALSE(control.isVisible());
}

// A signal or an automated run's end: nobody is there to answer.
TEST_F(QuitGateTest, AQuitFromElsewhereIsNotAsked)
{
    const int exitCode = runLoop([] { QCoreApplication::quit(); });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(control.isVisible());
}

} // namespace
