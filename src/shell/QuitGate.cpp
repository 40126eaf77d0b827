#include "QuitGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <utility>

QuitGate::QuitGate(std::function<bool()> mayQuit, std::function<void()> calledOff, QObject *parent)
    : QObject(parent), m_mayQuit(std::move(mayQuit)), m_calledOff(std::move(calledOff))
{
    // Qt's quit event goes to the application object, which takes no filter for its own events
    // alone: a filter on it sees every object's events, and passes all but two at once.
    QCoreApplication::instance()->installEventFilter(this);
}

void QuitGate::watch(QWindow *controlWindow)
{
    m_window = controlWindow;
}

void QuitGate::requestQuit()
{
    if (decide())
        QCoreApplication::quit();
}

bool QuitGate::requestQuit(const std::function<bool()> &handOver)
{
    const bool wasQuitting = m_quitting;
    if (!decide())
        return false;
    if (handOver && !handOver()) {
        // Nothing took over: the program runs on and its next quit is asked about again.
        m_quitting = wasQuitting;
        if (!wasQuitting && m_calledOff)
            m_calledOff();
        return false;
    }
    QCoreApplication::quit();
    return true;
}

bool QuitGate::decide()
{
    if (m_quitting)
        return true;
    // A second request while the first is still asked about (the desktop's close button under
    // the alert) is the same quit: the first answer decides.
    if (m_asking)
        return false;
    m_asking = true;
    const bool quit = !m_mayQuit || m_mayQuit();
    m_asking = false;
    // A quit from elsewhere may have come while the operator was asked.
    m_quitting = m_quitting || quit;
    return m_quitting;
}

bool QuitGate::eventFilter(QObject *watched, QEvent *event)
{
    // Qt's quit, from whatever asked for it, passes here before any window closes; the windows'
    // closing that follows is part of it.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        m_quitting = true;
    else if (event->type() == QEvent::Close && m_window && watched == m_window && !decide()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
