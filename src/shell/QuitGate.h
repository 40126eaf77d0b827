// Holds an operator's quit until it is decided. Qt's quit first closes every window and stops
// at a window that refuses; the control window's closing quits the program (its QML asks Qt to
// quit). So an operator's quit comes three ways: the Quit command (requestQuit()), the closing
// of the control window by its title bar or the desktop, and an update or a move that hands the
// program over to its script. Each asks `mayQuit` once and, refused, leaves every window open and
// the program running. A quit that nobody is there to answer (a signal, the end of an automated
// run) calls Qt's quit directly: the gate sees its quit event pass and asks nothing from then on.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWindow;

class QuitGate : public QObject {
    Q_OBJECT

public:
    // Watches the application's quit events from now on; `mayQuit` runs on the main thread and
    // may wait for the operator's answer. `calledOff` runs when a quit that `mayQuit` allowed does
    // not come after all (its hand-over failed).
    explicit QuitGate(std::function<bool()> mayQuit, std::function<void()> calledOff = {}, QObject *parent = nullptr);

    // The control window: its closing by the operator is a quit and is asked about first.
    void watch(QWindow *controlWindow);
    // The operator's quit: asked about, then Qt's quit.
    void requestQuit();
    // A quit that hands the program over to something that waits for its end (an update's or a
    // move's script): asked about as the operator's quit is; `handOver` runs only once the quit is
    // decided, and Qt's quit follows only when it succeeds. True when the program is quitting.
    bool requestQuit(const std::function<bool()> &handOver);

    // The program is on its way out: no quit is asked about again.
    bool isQuitting() const { return m_quitting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool decide();

    std::function<bool()> m_mayQuit;
    std::function<void()> m_calledOff;
    QPointer<QWindow> m_window;
    bool m_quitting = false;
    bool m_asking = false; // the operator's answer is awaited; another request waits for it
};
