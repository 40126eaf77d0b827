#include "QuickOutputDisplayFactory.h"

#include "OutputQml.h"
#include "QuickOutputDisplay.h"

#include <QQmlEngine>

QuickOutputDisplayFactory::QuickOutputDisplayFactory() = default;
QuickOutputDisplayFactory::~QuickOutputDisplayFactory() = default;

std::shared_ptr<QQmlEngine> QuickOutputDisplayFactory::engine()
{
    if (!m_qml)
        m_qml = OutputQml::makeEngine();
    return m_qml;
}

std::unique_ptr<OutputDisplay> QuickOutputDisplayFactory::makeScreenWindow(const QRect &frame)
{
    return std::make_unique<QuickOutputDisplay>(QuickOutputDisplay::Kind::screen, frame, QString(), engine());
}

std::unique_ptr<OutputDisplay> QuickOutputDisplayFactory::makePreviewWindow(const QString &title, const QRect &frame)
{
    return std::make_unique<QuickOutputDisplay>(QuickOutputDisplay::Kind::preview, frame,
                                                title + QStringLiteral(" \u2014 Preview"), engine());
}
