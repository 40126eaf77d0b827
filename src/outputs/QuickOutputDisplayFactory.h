// Makes the product's output windows (QuickOutputDisplay). All windows share one QML engine, so
// a re-layout compiles the window's QML once. Make it after the QGuiApplication.
#pragma once

#include "OutputDisplay.h"

#include <memory>

class QQmlEngine;

class QuickOutputDisplayFactory : public OutputDisplayFactory {
public:
    QuickOutputDisplayFactory();
    ~QuickOutputDisplayFactory() override;

    std::unique_ptr<OutputDisplay> makeScreenWindow(const QRect &frame) override;
    // The window is titled "<title> — Preview".
    std::unique_ptr<OutputDisplay> makePreviewWindow(const QString &title, const QRect &frame) override;

private:
    std::shared_ptr<QQmlEngine> engine();

    std::shared_ptr<QQmlEngine> m_qml;
};
