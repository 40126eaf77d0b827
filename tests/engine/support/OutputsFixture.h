// An engine on fakes with named screens, badges and a screensaver inhibitor, for the tests of
// targets, layout, going live and screen changes. start() is not run: the layout is driven by
// hand, so no session or demo gets in the way.
#pragma once

#include "EngineFixture.h"
#include "FakeBadgePresenter.h"
#include "FakeScreenSaverInhibitor.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>

namespace Screens {

// This computer's own screen, with panels taking its top 30 pixels.
inline ScreenInfo builtIn() { return FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900); }
inline ScreenInfo dell() { return FakeScreenProvider::screen(5, QStringLiteral("DELL U2720Q"), 1440, 1920, 1080); }
// A high-density monitor: its pixels are twice its device-independent size.
inline ScreenInfo lg()
{
    ScreenInfo info = FakeScreenProvider::screen(6, QStringLiteral("LG UltraFine"), 3360, 2560, 1440);
    info.pixelSize = QSize(5120, 2880);
    return info;
}
inline ScreenInfo eizo() { return FakeScreenProvider::screen(7, QStringLiteral("EIZO EV2785"), 5920, 1920, 1200); }
inline ScreenInfo benq() { return FakeScreenProvider::screen(8, QStringLiteral("BenQ PD2700"), 7840, 2560, 1440); }

// The key a session made on this screen as external monitor `index` would hold.
inline ScreenKey key(const ScreenInfo &screen, qint64 index)
{
    return ScreenKey{screen.displayNumber, screen.name, screen.pixelSize.width(), screen.pixelSize.height(), index};
}
inline ScreenKey thisComputer() { return ScreenKey{1, QStringLiteral("Built-in"), 1440, 900, -1}; }

} // namespace Screens

struct OutputsFixture {
    // An engine on these screens with its targets built.
    PlayerEngine &make(const QList<ScreenInfo> &screens)
    {
        base.screens.setScreens(screens);
        EngineServices services = base.services();
        services.badges = &badges;
        services.screenSaver = &screenSaver;
        if (displays)
            services.displays = displays;
        base.engine = std::make_unique<PlayerEngine>(services);
        // As the application shell wires it.
        QObject::connect(&base.screens, &ScreenProvider::screensChanged, base.engine.get(),
                         &PlayerEngine::screensChanged);
        base.engine->refreshTargets();
        return *base.engine;
    }

    PlayerEngine &engine() { return *base.engine; }

    VideoTrack *track(const QString &name, std::optional<ScreenKey> wanted, const QList<ScreenKey> &extras = {})
    {
        VideoTrack *t = base.addTrack(name);
        t->setTarget(wanted);
        t->setExtraTargets(extras);
        return t;
    }

    // The target with this short title; the test fails when there is none.
    OutputTarget target(const QString &shortTitle)
    {
        const QList<OutputTarget> &targets = engine().targets();
        const auto it = std::find_if(targets.begin(), targets.end(),
                                     [&](const OutputTarget &t) { return t.shortTitle == shortTitle; });
        EXPECT_TRUE(it != targets.end()) << shortTitle.toStdString();
        return it != targets.end() ? *it : OutputTarget();
    }

    static FakeOutputDisplay *window(VideoTrack *track) { return EngineFixture::fake(track->display()); }
    static QString resolvedTitle(VideoTrack *track)
    {
        return track->resolved() ? track->resolved()->shortTitle : QStringLiteral("none");
    }
    static QStringList extraTitles(VideoTrack *track)
    {
        QStringList titles;
        for (const OutputTarget &t : track->extraResolved())
            titles.append(t.shortTitle);
        return titles;
    }
    int windowCount() const { return int(base.displays.log->alive.size()); }

    // Windows from another factory than the fake one, when set before make().
    OutputDisplayFactory *displays = nullptr;
    // Declared first, so that they outlive the engine in `base`.
    FakeBadgePresenter badges;
    FakeScreenSaverInhibitor screenSaver;
    EngineFixture base;
};
