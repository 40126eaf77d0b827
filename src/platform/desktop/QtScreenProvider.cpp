/*
 * Reads QGuiApplication's screens into ScreenInfo values, primary first, and turns every screen
 * change Qt reports into a screensChanged signal. Each screen is watched once, either at
 * construction or when it is added. Without a QGuiApplication the constructor connects nothing,
 * and both queries return empty.
 */
#include "QtScreenProvider.h"

#include "ScreenNumber.h"

#include <QGuiApplication>
#include <QScreen>

QtScreenProvider::QtScreenProvider(QObject *parent) : ScreenProvider(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // The new screen is watched before the signal goes out, so its later geometry and DPI changes
    // are reported too.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        emit screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenProvider::screensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenProvider::screensChanged);
}

void QtScreenProvider::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenProvider::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenProvider::screensChanged);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenProvider::screensChanged);
}

QList<ScreenInfo> QtScreenProvider::screens() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    QList<ScreenInfo> list;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        list.append(describe(*primary));
    for (QScreen *screen : QGuiApplication::screens()) {
        // The primary screen is skipped here because it is already first in the list.
        if (screen != primary)
            list.append(describe(*screen));
    }
    return list;
}

std::optional<QRect> QtScreenProvider::firstScreenFrame() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? std::optional<QRect>(primary->geometry()) : std::nullopt;
}

ScreenInfo QtScreenProvider::describe(const QScreen &screen)
{
    ScreenInfo info;
    info.displayNumber = ScreenNumber::of(screen);
    info.name = ScreenNumber::name(screen);
    info.frame = screen.geometry();
    info.visibleFrame = screen.availableGeometry();
    const double ratio = screen.devicePixelRatio();
    // Fractions are truncated: a 1366 by 768 frame at ratio 1.25 gives 1707 by 960.
    info.pixelSize = QSize(int(info.frame.width() * ratio), int(info.frame.height() * ratio));
    return info;
}
