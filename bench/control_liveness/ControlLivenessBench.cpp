// How the control window keeps up while a show plays: N tracks of the 60 s 1080p clip, each with
// its live card, two of them also in preview windows, all playing, on a virtual X display. It
// reports the CPU the process uses per second of playback (and the main thread's share), the
// main thread's stalls seen by a 5 ms probe timer, and how far a card's picture is from the
// output window's picture of the same track.
//
// The whole control view is measured, so a view added to it is measured too; --qml measures a
// QML window of your own instead (it gets the engine as the required property `engine`).
#include "AppServices.h"
#include "BenchSupport.h"
#include "ChildProgram.h"
#include "MediaBenchMain.h"
#include "MemorySettingsStore.h"
#include "MediaPlayer.h"
#include "OutputQml.h"
#include "PlayerEngine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

using namespace BenchSupport;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The items named `name` in the visual tree under `root`, in drawing order.
void itemsNamed(QQuickItem *root, const QString &name, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        itemsNamed(child, name, found);
    }
}

// The picture sinks of the VideoViews named `viewName` in a window.
QList<QVideoSink *> sinksIn(QQuickWindow *window, const QString &viewName)
{
    QList<QQuickItem *> views;
    itemsNamed(window->contentItem(), viewName, views);
    QList<QVideoSink *> sinks;
    for (QQuickItem *view : views) {
        QList<QQuickItem *> pictures;
        itemsNamed(view, QStringLiteral("picture"), pictures);
        if (!pictures.isEmpty())
            sinks.append(pictures.first()->property("videoSink").value<QVideoSink *>());
    }
    return sinks;
}

} // namespace

int benchmarkMain(int argc, char **argv)
{
    // Before the application: the display, and the picture path the program takes.
    ChildProgram display;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !startOwnDisplay(display)) {
        print(QStringLiteral("FAIL: no X display and Xvfb did not start"));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("tracks"), QStringLiteral("Videos in the session."), QStringLiteral("n"),
                      QStringLiteral("8")});
    parser.addOption({QStringLiteral("windows"), QStringLiteral("Preview windows."), QStringLiteral("n"),
                      QStringLiteral("2")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of playback measured."), QStringLiteral("s"),
                      QStringLiteral("20")});
    parser.addOption({QStringLiteral("qml"), QStringLiteral("A QML window of your own instead of the control view."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Folder of the benchmark clip."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const int trackCount = std::max(1, parser.value(QStringLiteral("tracks")).toInt());
    const int windowCount = std::clamp(parser.value(QStringLiteral("windows")).toInt(), 1, 6);
    const int seconds = std::max(2, parser.value(QStringLiteral("seconds")).toInt());

    const QString clip = benchClip(parser.value(QStringLiteral("clips")), QStringLiteral(VANTELO_MAKE_CLIPS));
    if (clip.isEmpty())
        return 1;

    OutputQml::registerTypes();
    AppServices services(std::make_unique<MemorySettingsStore>());
    PlayerEngine engine(services.engineServices());
    engine.setPreviewMode(true);
    engine.setPreviewCount(windowCount);
    engine.refreshTargets();
    engine.addVideos(QList<QUrl>(trackCount, QUrl::fromLocalFile(clip)));

    QQmlEngine qml;
    QQmlComponent component(&qml);
    if (parser.isSet(QStringLiteral("qml")))
        component.loadUrl(QUrl::fromLocalFile(parser.value(QStringLiteral("qml"))));
    else
        component.setData(controlWindowQml, QUrl::fromLocalFile(QStringLiteral("/control_liveness/Window.qml")));
    std::unique_ptr<QObject> window(component.createWithInitialProperties(
        {{QStringLiteral("engine"), QVariant::fromValue<QObject *>(&engine)}}));
    if (!window) {
        print(QStringLiteral("FAIL: %1").arg(component.errorString()));
        return 1;
    }
    engine.setScreensLive(true);
    // As the program does once its window is up: the players made so far open their media.
    services.openMedia();

    const auto ready = [&] {
        for (VideoTrack *track : engine.tracks())
            if (!track->player() || track->player()->status() != MediaPlayer::Status::ready)
                return false;
        return true;
    };
    if (!runUntil(ready, 60000)) {
        print(QStringLiteral("FAIL: the players did not get ready"));
        return 1;
    }
    engine.play();
    if (!runUntil([&] { return engine.isPlaying() && !engine.busy(); }, 20000)) {
        print(QStringLiteral("FAIL: playback did not start"));
        return 1;
    }
    // The tracks without a window play on their own: their cards are what is measured.
    for (VideoTrack *track : engine.tracks())
        if (!track->display())
            track->player()->play();
    runFor(1500); // settle

    auto *controlWindow = qobject_cast<QQuickWindow *>(window.get());
    if (!controlWindow) {
        print(QStringLiteral("FAIL: the QML does not make a window"));
        return 1;
    }
    const QList<QVideoSink *> cardSinks = sinksIn(controlWindow, QStringLiteral("previewView"));
    QVideoSink *cardOfShown = nullptr;
    QVideoSink *outputOfShown = nullptr;
    // The first track is in the first preview window: compare its card with that window.
    for (QWindow *top : QGuiApplication::topLevelWindows()) {
        if (top == window.get() || !top->isVisible())
            continue;
        if (auto *quick = qobject_cast<QQuickWindow *>(top)) {
            const QList<QVideoSink *> sinks = sinksIn(quick, QStringLiteral("videoView"));
            if (!sinks.isEmpty() && engine.tracks().first()->display()
                && top->title().startsWith(engine.tracks().first()->resolved()->shortTitle))
                outputOfShown = sinks.first();
        }
    }
    if (!cardSinks.isEmpty())
        cardOfShown = cardSinks.first();

    Stats gapsMs;
    Stats lagFrames;
    QElapsedTimer sinceLast;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        gapsMs.add(double(sinceLast.nsecsElapsed()) / 1e6);
        sinceLast.start();
        if (cardOfShown && outputOfShown) {
            const qint64 card = cardOfShown->videoFrame().startTime();
            const qint64 output = outputOfShown->videoFrame().startTime();
            if (card >= 0 && output >= 0)
                lagFrames.add(std::fabs(double(output - card)) / (1e6 / 30.0));
        }
    });
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const double mainBefore = cpuSeconds(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();
    sinceLast.start();
    probe.start(5);
    runFor(seconds * 1000);
    probe.stop();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = (cpuSeconds(RUSAGE_SELF) - cpuBefore) / elapsed;
    const double mainCpu = (cpuSeconds(RUSAGE_THREAD) - mainBefore) / elapsed;

    print(QStringLiteral("control window liveness: %1 tracks of %2, %3 preview windows, %4 cards with a picture, %5 s")
              .arg(trackCount).arg(QFileInfo(clip).fileName()).arg(windowCount).arg(cardSinks.size()).arg(elapsed, 0, 'f', 1));
    print(QStringLiteral("machine load (1, 5, 15 min): %1, cores: %2").arg(loadAverage()).arg(QThread::idealThreadCount()));
    print(QStringLiteral("CPU per second of playback: %1 cores (main thread %2)").arg(cpu, 0, 'f', 2).arg(mainCpu, 0, 'f', 2));
    print(QStringLiteral("5 ms probe, time between ticks: p50 %1  p99 %2  max %3 ms  (%4 ticks)")
              .arg(gapsMs.at(0.5), 0, 'f', 2).arg(gapsMs.at(0.99), 0, 'f', 2).arg(gapsMs.at(1), 0, 'f', 2)
              .arg(gapsMs.values.size()));
    if (lagFrames.values.empty())
        print(QStringLiteral("card vs output window: not measured (no card or window picture found)"));
    else
        print(QStringLiteral("card vs output window of the same track, frames apart: p50 %1  p99 %2  max %3")
                  .arg(lagFrames.at(0.5), 0, 'f', 2).arg(lagFrames.at(0.99), 0, 'f', 2).arg(lagFrames.at(1), 0, 'f', 2));
    engine.shutdown();
    return 0;
}
