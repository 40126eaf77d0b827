// The screen listing mode: one tab-separated line per connected screen, the control screen
// first, without opening a window.
#include "Cli.h"

#include "GuiPlatform.h"
#include "ScreenNumber.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace CLI {

namespace {

// The primary screen is the control screen; the others follow in the system's order.
QList<QScreen *> screensInOrder()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *primary = QGuiApplication::primaryScreen(); primary && screens.removeOne(primary))
        screens.prepend(primary);
    return screens;
}

} // namespace

void listScreens()
{
    // Without a display there is nothing to list, and Qt would abort rather than report it.
    if (!GuiPlatform::prepare())
        return;
    int argc = 1;
    char programName[] = "vantelo";
    char *argv[] = {programName, nullptr};
    const QGuiApplication application(argc, argv);

    const QList<QScreen *> screens = screensInOrder();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen &screen = *screens[i];
        const QRect frame = screen.geometry();
        const qreal scale = screen.devicePixelRatio();
        const QString line = QStringLiteral("%1\t%2\t%3x%4\tid=%5\t%6\n")
                                 .arg(i + 1)
                                 .arg(ScreenNumber::name(screen))
                                 .arg(qint64(frame.width() * scale))
                                 .arg(qint64(frame.height() * scale))
                                 .arg(ScreenNumber::of(screen))
                                 .arg(i == 0 ? QStringLiteral("control") : QStringLiteral("output"));
        std::fputs(line.toUtf8().constData(), stdout);
    }
    std::fflush(stdout);
}

} // namespace CLI
