/*
 * Implements a fake output window that records every call it gets in fields the tests read, and a
 * factory that hands each window it makes the same shared Log. Through that Log a test can count
 * windows made, still alive and closed, even after the engine has dropped them. Windows from
 * `makeScreenWindow` carry no title and are not previews.
 */
#include "FakeOutputDisplay.h"

FakeOutputDisplay::FakeOutputDisplay(std::shared_ptr<Log> log, QString windowTitle, QRect windowFrame, bool isPreview)
    : title(std::move(windowTitle)), frame(windowFrame), preview(isPreview), m_log(std::move(log))
{
    // The destructor takes the window out again, so `alive` holds only windows not yet destroyed,
    // while `made` only grows.
    m_log->alive.append(this);
    ++m_log->made;
}

FakeOutputDisplay::~FakeOutputDisplay()
{
    m_log->alive.removeAll(this);
}

void FakeOutputDisplay::show(double fadeSeconds)
{
    visible = true;
    lastFade = fadeSeconds;
}

void FakeOutputDisplay::hide(double fadeSeconds)
{
    visible = false;
    lastFade = fadeSeconds;
}

void FakeOutputDisplay::setBlackout(bool on, double fadeSeconds)
{
    black = on;
    lastFade = fadeSeconds;
}

void FakeOutputDisplay::setScaling(ScalingMode mode)
{
    m_scaling = mode;
    ++scalingCalls;
}

void FakeOutputDisplay::close()
{
    // A second close returns here, so `m_log->closed` counts each window at most once.
    if (closed)
        return;
    closed = true;
    visible = false;
    // After close the window keeps no player pointer.
    player = nullptr;
    ++m_log->closed;
}

std::unique_ptr<OutputDisplay> FakeOutputDisplayFactory::makeScreenWindow(const QRect &frame)
{
    return std::make_unique<FakeOutputDisplay>(log, QString(), frame, false);
}

std::unique_ptr<OutputDisplay> FakeOutputDisplayFactory::makePreviewWindow(const QString &title, const QRect &frame)
{
    return std::make_unique<FakeOutputDisplay>(log, title, frame, true);
}
