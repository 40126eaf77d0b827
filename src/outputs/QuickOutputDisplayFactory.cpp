/*
 * Hands out QuickOutputDisplays that all share one lazily made QML engine. While held, each
 * display is made deferred and queued in m_held as a QPointer. makeHeldWindows() then ends holding
 * and makes the queued windows one per event-loop pass, skipping displays deleted or already given
 * windows meanwhile. The queued calls run on m_self, so they are dropped if the factory goes away
 * first.
 */
#include "QuickOutputDisplayFactory.h"

#include "OutputQml.h"
#include "QuickOutputDisplay.h"

#include <QQmlEngine>
#include <QTimer>

#include <utility>

QuickOutputDisplayFactory::QuickOutputDisplayFactory(Start start)
    : m_holding(start == Start::held), m_self(std::make_unique<QObject>())
{
}
QuickOutputDisplayFactory::~QuickOutputDisplayFactory() = default;

std::shared_ptr<QQmlEngine> QuickOutputDisplayFactory::engine()
{
    // The engine and its type registration are made at the first display, not at construction.
    if (!m_qml)
        m_qml = OutputQml::makeEngine();
    return m_qml;
}

std::unique_ptr<OutputDisplay> QuickOutputDisplayFactory::makeScreenWindow(const QRect &frame)
{
    return make(QuickOutputDisplay::Kind::screen, frame, QString());
}

std::unique_ptr<OutputDisplay> QuickOutputDisplayFactory::makePreviewWindow(const QString &title, const QRect &frame)
{
    // The title gets " — Preview" appended, with an em dash.
    return make(QuickOutputDisplay::Kind::preview, frame, title + QStringLiteral(" \u2014 Preview"));
}

std::unique_ptr<OutputDisplay> QuickOutputDisplayFactory::make(QuickOutputDisplay::Kind kind, const QRect &frame, const QString &title)
{
    auto display = std::make_unique<QuickOutputDisplay>(
        kind, frame, title, engine(),
        m_holding ? QuickOutputDisplay::Making::deferred : QuickOutputDisplay::Making::now);
    // Only a QPointer is queued, so a display the caller deletes is skipped later.
    if (m_holding)
        m_held.emplace_back(display.get());
    return display;
}

void QuickOutputDisplayFactory::makeHeldWindows()
{
    // A second call, or a call on a factory made with Start::now, does nothing.
    if (!m_holding)
        return;
    m_holding = false;
    makeNextHeldWindow();
}

// One window per pass of the event loop (each takes tens of milliseconds): clicks and keys get
// through in between.
void QuickOutputDisplayFactory::makeNextHeldWindow()
{
    while (!m_held.empty()) {
        const QPointer<QuickOutputDisplay> display = m_held.front();
        m_held.erase(m_held.begin());
        // Deleted displays are passed over in the same pass, without waiting for the event loop.
        if (!display)
            continue;
        // A display already shown has its window, and makeWindow() returns at once.
        display->makeWindow();
        if (!m_held.empty())
            QTimer::singleShot(0, m_self.get(), [this] { makeNextHeldWindow(); });
        return;
    }
}
