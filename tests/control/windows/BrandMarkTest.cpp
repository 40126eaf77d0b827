// The brand mark as the program draws it: a real window on the virtual display with the hardware
// scene graph (Mesa's llvmpipe), whose shape renderer differs from the software one the other
// control tests use. All three slices are filled, and the background shows between them.
#include "TestDisplay.h"

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

constexpr char windowQml[] = R"(
import QtQuick
import Vantelo.Control
Window {
    width: 120; height: 120; visible: true
    color: "#202020"
    BrandMark { size: 100 }
}
)";

struct Probe {
    const char *what;
    double x; // fractions of the mark's side
    double y;
    QColor expected;
};

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}

TEST(BrandMarkTest, ThreeSlicesWithTheBackgroundBetweenThem)
{
    REQUIRE_WINDOWS();
    QQmlEngine qml;
    QQmlComponent component(&qml);
    component.setData(windowQml, QUrl::fromLocalFile(QStringLiteral("/brand-mark-test/Window.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const QColor background(0x20, 0x20, 0x20);
    const Probe probes[] = {
        {"first slice", 0.22, 0.5, QColor(255, 255, 255)},
        {"second slice", 0.53, 0.5, QColor(128, 179, 255)},   // sRGB 0.5, 0.7, 1.0
        {"third slice", 0.78, 0.5, QColor(46, 112, 235)},     // sRGB 0.18, 0.44, 0.92
        {"third slice near the tip", 0.88, 0.5, QColor(46, 112, 235)},
        {"gap after the first", 0.39, 0.5, background},
        {"gap after the second", 0.67, 0.5, background},
        {"past the tip", 0.96, 0.5, background},
        {"above the third slice", 0.78, 0.3, background},
    };
    // The first frames of a new window may still be empty: wait for the mark to be drawn.
    QImage shot;
    const auto allMatch = [&] {
        shot = window->grabWindow();
        for (const Probe &probe : probes) {
            if (!near(shot.pixelColor(int(probe.x * 100), int(probe.y * 100)), probe.expected))
                return false;
        }
        return true;
    };
    if (QTest::qWaitFor(allMatch, 30000))
        return;
    for (const Probe &probe : probes) {
        const QColor seen = shot.pixelColor(int(probe.x * 100), int(probe.y * 100));
        EXPECT_TRUE(near(seen, probe.expected)) << probe.what << ": saw " << seen.name().toStdString() << ", expected "
                                                << probe.expected.name().toStdString();
    }
}

} // namespace
