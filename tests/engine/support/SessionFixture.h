// An engine on fakes for the session, video, import, export and demo operations: named
// monitors, a folder of video files of its own, a demo folder that holds only what the test puts
// there, and the scripted panels and alerts. start() is not run: targets and layout are built
// by hand, so no session or demo opens by itself.
#pragma once

#include "EngineFixture.h"
#include "SessionStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace Monitors {

inline ScreenInfo builtIn() { return FakeScreenProvider::screen(1, QStringLiteral("Built-in"), 0, 1440, 900); }
// The n-th external monitor (from 0), each with its own number and name.
inline ScreenInfo external(int n)
{
    return FakeScreenProvider::screen(quint32(20 + n), QStringLiteral("Monitor ") + QString::number(n + 1),
                                      1440 + 1920 * n, 1920, 1080);
}
// This computer's screen followed by `count` external monitors.
inline QList<ScreenInfo> withExternals(int count)
{
    QList<ScreenInfo> screens{builtIn()};
    for (int n = 0; n < count; ++n)
        screens.append(external(n));
    return screens;
}
// The key a session holds for a monitor that is not connected here.
inline ScreenKey absent(qint64 index = 0) { return ScreenKey{99, QStringLiteral("Gone"), 800, 600, index}; }

} // namespace Monitors

struct SessionFixture {
    SessionFixture() { testApplication(); }

    PlayerEngine &make(const QList<ScreenInfo> &screens = Monitors::withExternals(0))
    {
        base.screens.setScreens(screens);
        EngineServices services = base.services();
        services.demoDirectory = demoFolder.path();
        base.engine = std::make_unique<PlayerEngine>(services);
        base.engine->refreshTargets();
        base.engine->layoutOutputs();
        return *base.engine;
    }

    PlayerEngine &engine() { return *base.engine; }
    ScriptedDialogs &dialogs() { return base.dialogs; }
    MemorySettingsStore &settings() { return base.settings; }

    // An (empty) file in the media folder: a track for it gets a player.
    QUrl media(const QString &name)
    {
        const QString path = mediaFolder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(path);
    }
    // A path in the media folder where nothing is.
    QString missing(const QString &name) const { return mediaFolder.filePath(QStringLiteral("gone/") + name); }

    void fillDemo(const QStringList &names)
    {
        for (const QString &name : names) {
            QFile file(demoFolder.filePath(name));
            file.open(QIODevice::WriteOnly);
        }
    }

    // Tracks added the way the operator adds them.
    QList<VideoTrack *> add(const QStringList &names)
    {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls.append(media(name));
        const qsizetype before = engine().tracks().size();
        engine().addVideos(urls);
        return engine().tracks().mid(before);
    }

    OutputTarget target(const QString &shortTitle) const
    {
        const QList<OutputTarget> &targets = base.engine->targets();
        const auto it = std::find_if(targets.begin(), targets.end(),
                                     [&](const OutputTarget &t) { return t.shortTitle == shortTitle; });
        EXPECT_TRUE(it != targets.end()) << shortTitle.toStdString();
        return it != targets.end() ? *it : OutputTarget();
    }

    QString sessionsPath() const { return base.engine->store().directory(); }
    QString storedPath(const QString &name) const
    {
        return QDir(sessionsPath()).filePath(SessionStore::fileName(name));
    }
    QByteArray storedBytes(const QString &name) const
    {
        QFile file(storedPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject storedJson(const QString &name) const { return QJsonDocument::fromJson(storedBytes(name)).object(); }

    // A session written straight into the session folder.
    void store(const Session &session) { ASSERT_TRUE(base.engine->store().save(session).ok()); }
    // Any bytes under a file name of the session folder, as a file made elsewhere may hold.
    void write(const QString &fileName, const QByteArray &bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(sessionsPath()));
        QFile file(QDir(sessionsPath()).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static Assignment video(const QString &path, std::optional<ScreenKey> screen = std::nullopt)
    {
        Assignment assignment;
        assignment.videoPath = path;
        assignment.screen = screen;
        return assignment;
    }

    static QStringList fileNames(const QList<VideoTrack *> &tracks)
    {
        QStringList names;
        for (const VideoTrack *track : tracks)
            names.append(track->fileName());
        return names;
    }

    static QString resolvedTitle(const VideoTrack *track)
    {
        return track->resolved() ? track->resolved()->shortTitle : QStringLiteral("none");
    }

    EngineFixture base;
    QTemporaryDir mediaFolder;
    QTemporaryDir demoFolder;
};
