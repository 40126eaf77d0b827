#include "QuickOutputDisplayFactory.h"

#include "OutputQml.h"
#include "QuickOutputDisplay.h"

#include <QQmlEngine>

#include <utility>

QuickOutputDisplayFactory::QuickOutputDisplayFactory(Start start) : m_holding(start == Start::held) {}
QuickOutputDisplayFactory::~QuickOutputDisplayFactory() = default;

std::shared_ptr<QQmlEngine> QuickOutputDisplayFactory::engine()
{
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
    return make(QuickOutputDisplay::Kind::preview, frame, title + QStringLiteral(" \u2014 Preview"));
}

std::unique_ptr<OutputDisplay> QuickOutputDisplayFactory::make(QuickOutputDisplay::Kind kind, const QRect &frame, const QString &title)
{
    auto display = std::make_unique<QuickOutputDisplay>(
        kind, frame, title, engine(),
        m_holding ? QuickOutputDisplay::Making::deferred : QuickOutputDisplay::Making::now);
    if (m_holding)
        m_held.emplace_back(display.get());
    return display;
}

void QuickOutputDisplayFactory::makeHeldWindows()
{
    if (!m_holding)
        return;
    m_holding = false;
    for (const QPointer<QuickOutputDisplay> &display : std::exchange(m_held, {})) {
        if (display)
            display->makeWindow();
    }
}
