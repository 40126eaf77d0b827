// The real screen list on Qt's offscreen platform, with two screens from a configuration file.
#include "QtScreenProvider.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The offscreen platform reads its screens from the configuration file named in QT_QPA_PLATFORM,
// so the file is written and the variable set before the one application is built; the static
// folder keeps the file for the process.
QGuiApplication &application()
{
    static QTemporaryDir folder;
    static const QString config = [] {
        const QString path = folder.path() + QStringLiteral("/screens.json");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"screens": [
            {"name": "Main", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96},
            {"name": "Stage", "x": 1440, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
        return path;
    }();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    static int argc = 1;
    static char name[] = "screen-test";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

TEST(QtScreenProviderTest, ListsThePrimaryScreenFirstWithNamesAndPixelSizes)
{
    application();
    QtScreenProvider provider;
    // Main is listed first and Stage second, with frames at their configured positions and pixel
    // sizes equal to their configured sizes at 96 dpi.
    const QList<ScreenInfo> screens = provider.screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].name, QStringLiteral("Main"));
    EXPECT_EQ(screens[0].frame, QRect(0, 0, 1440, 900));
    EXPECT_EQ(screens[0].pixelSize, QSize(1440, 900));
    EXPECT_EQ(screens[1].name, QStringLiteral("Stage"));
    EXPECT_EQ(screens[1].frame, QRect(1440, 0, 1920, 1080));
    EXPECT_EQ(screens[1].pixelSize, QSize(1920, 1080));
    // The offscreen screens tell no maker, model or serial.
    EXPECT_EQ(screens[1].displayNumber, 0u);
    // The first screen's frame is the same as screens[0].frame.
    EXPECT_EQ(provider.firstScreenFrame(), std::optional<QRect>(QRect(0, 0, 1440, 900)));
}

TEST(QtScreenProviderTest, WithoutAGuiApplicationThereAreNoScreens)
{
    // Only meaningful before the application exists; afterwards it checks the same path.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "the application already exists in this process";
    QtScreenProvider provider;
    EXPECT_TRUE(provider.screens().isEmpty());
    EXPECT_EQ(provider.firstScreenFrame(), std::nullopt);
}

} // namespace
