// Makes the product's output windows (QuickOutputDisplay). All windows share one QML engine, so
// a re-layout compiles the window's QML once. Make it after the QGuiApplication. A factory made
// held hands out displays whose windows wait (unless shown) until makeHeldWindows(): the
// program's launch lays its outputs out before it makes their windows.
#pragma once

#include "OutputDisplay.h"
#include "QuickOutputDisplay.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QQmlEngine;

class QuickOutputDisplayFactory : public OutputDisplayFactory {
public:
    enum class Start { now, held };

    explicit QuickOutputDisplayFactory(Start start = Start::now);
    ~QuickOutputDisplayFactory() override;

    // The displays made while held make their windows, one per pass of the event loop from now
    // on (a display shown meanwhile makes its own at once); later displays make theirs at once.
    void makeHeldWindows();

    std::unique_ptr<OutputDisplay> makeScreenWindow(const QRect &frame) override;
    // The window is titled "<title> — Preview".
    std::unique_ptr<OutputDisplay> makePreviewWindow(const QString &title, const QRect &frame) override;

private:
    std::shared_ptr<QQmlEngine> engine();

    std::unique_ptr<OutputDisplay> make(QuickOutputDisplay::Kind kind, const QRect &frame, const QString &title);

    void makeNextHeldWindow();

    std::shared_ptr<QQmlEngine> m_qml;
    bool m_holding = false;
    std::vector<QPointer<QuickOutputDisplay>> m_held;
    // The context of the queued making: it goes with the factory, and the calls with it.
    std::unique_ptr<QObject> m_self;
};
