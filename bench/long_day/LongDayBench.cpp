// An operator's long day in one process: the program's own pieces (the engine on the real
// players and output windows, the control window with its menu bar) on a virtual X display, and
// the day's steps repeated round after round: open a show, import a session file, change the
// number of preview windows, switch to the playlist and back to the show, open the demo show and
// a show again. Each round prints the main thread's longest stall in each step (the lateness of a
// 1 ms timer from the call until the step has settled, the call itself included), the resident
// size (after giving the allocator's free memory back, as the program does every 10 s), the live
// QObjects and the control window's items. What grows from round to round is what the day
// leaves behind; the live objects by class say which.
#include "AppServices.h"
#include "BenchSupport.h"
#include "Dialogs.h"
#include "HeapTrimmer.h"
#include "MediaBenchMain.h"
#include "MediaPlayer.h"
#include "MemorySettingsStore.h"
#include "MenuModel.h"
#include "OutputDisplay.h"
#include "OutputQml.h"
#include "PlayerEngine.h"
#include "VideoTrack.h"
#include "ChildProgram.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

// Qt's hooks for tools that follow every QObject (index 3: made, 4: destroyed).
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

using namespace BenchSupport;

// Every QObject alive, to count them by class between the rounds.
class ObjectCensus {
public:
    static void install()
    {
        qtHookData[3] = reinterpret_cast<quintptr>(&added);
        qtHookData[4] = reinterpret_cast<quintptr>(&removed);
    }
    static qsizetype count()
    {
        const std::lock_guard lock(s_mutex);
        return qsizetype(s_live.size());
    }
    // Only between the steps, on the main thread, when no other thread makes or ends objects
    // (the streaming threads make none).
    static QMap<QString, int> byClass()
    {
        const std::lock_guard lock(s_mutex);
        QMap<QString, int> classes;
        for (QObject *object : s_live)
            ++classes[QString::fromLatin1(object->metaObject()->className())];
        return classes;
    }

private:
    static void added(QObject *object)
    {
        const std::lock_guard lock(s_mutex);
        s_live.insert(object);
    }
    static void removed(QObject *object)
    {
        const std::lock_guard lock(s_mutex);
        s_live.erase(object);
    }
    static inline std::mutex s_mutex;
    static inline std::unordered_set<QObject *> s_live;
};

// The panels answer as an operator would: the import's file, the export's file, and "Skip" or
// "Cancel" (the last button) to every alert.
class ScriptedDialogs : public Dialogs {
public:
    QUrl exchangeFile;

    QList<QUrl> runOpenPanel(const OpenPanel &) override { return {exchangeFile}; }
    std::optional<QUrl> runSavePanel(const SavePanel &) override { return exchangeFile; }
    int runAlert(const Alert &alert) override { return int(alert.buttons.size()) - 1; }
    int runSuppressibleAlert(const Alert &alert, bool &suppressionTicked) override
    {
        suppressionTicked = false;
        return runAlert(alert);
    }
    void closeAlert() override {}
};

int itemCount(QQuickItem *item)
{
    int count = 1;
    for (QQuickItem *child : item->childItems())
        count += itemCount(child);
    return count;
}

// The lateness of a 1 ms timer on the main thread: the longest gap between two of its ticks
// since the last reset, a gap still open included.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(1);
        m_clock.start();
    }
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestMs() const { return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Day {
    PlayerEngine &engine;
    QQuickWindow &window;
    StallProbe probe;
    std::atomic<int> frames{0};
    int settleMs = 300;
    bool failed = false;

    // Every player of the open session has opened (or failed), no start or layout is pending, and
    // the control window has drawn a frame since; then a moment for what follows by timers.
    bool settle()
    {
        const auto opened = [this] {
            if (engine.busy())
                return false;
            for (VideoTrack *track : engine.tracks()) {
                MediaPlayer *player = track->player();
                if (player && player->status() == MediaPlayer::Status::unknown && !track->problem())
                    return false;
            }
            return true;
        };
        const bool done = runUntil(opened, 60000);
        const int drawn = frames.load();
        window.update();
        runUntil([&] { return frames.load() > drawn; }, 10000);
        runFor(settleMs);
        if (!done) {
            print(QStringLiteral("  (a player did not open within a minute: %1)").arg(engine.message()));
            failed = true;
        }
        return done;
    }

    // The step's stall: from just before the call to the step settled.
    double step(const std::function<void()> &call)
    {
        probe.reset();
        call();
        const double callStall = probe.longestMs();
        settle();
        return std::max(callStall, probe.longestMs());
    }
};

QString bytesText(qint64 kb)
{
    return QString::number(double(kb) / 1024.0, 'f', 1);
}

void printCensusChange(const QMap<QString, int> &before, const QMap<QString, int> &now, int limit)
{
    QList<std::pair<int, QString>> changes;
    QStringList classes = before.keys() + now.keys();
    classes.removeDuplicates();
    for (const QString &name : classes) {
        const int change = now.value(name) - before.value(name);
        if (change != 0)
            changes.append({change, name});
    }
    std::sort(changes.begin(), changes.end(), [](const auto &a, const auto &b) {
        return std::abs(a.first) > std::abs(b.first);
    });
    QStringList parts;
    for (qsizetype i = 0; i < std::min<qsizetype>(limit, changes.size()); ++i)
        parts.append(QStringLiteral("%1 %2%3").arg(changes[i].second).arg(changes[i].first > 0 ? "+" : "").arg(changes[i].first));
    print(QStringLiteral("  objects changed by class since round 1: %1").arg(parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "))));
}

} // namespace

int benchmarkMain(int argc, char **argv)
{
    ObjectCensus::install();
    // The allocator as the program sets it up: its arenas are what the resident size counts.
    HeapTrimmer::limitArenas(4);

    // A fresh profile: settings, sessions, state and cache of the run's own.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        print(QStringLiteral("FAIL: no temporary folder"));
        return 1;
    }
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const QString folder = profile.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("VANTELO_DEMO_DIR"))
        qputenv("VANTELO_DEMO_DIR", VANTELO_BENCH_DEMO_DIR);

    ChildProgram xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !startOwnDisplay(xvfb)) {
        print(QStringLiteral("FAIL: Xvfb did not start"));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantelo"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of the day's steps."), QStringLiteral("n"),
                      QStringLiteral("100")});
    parser.addOption({QStringLiteral("census-every"), QStringLiteral("Print the objects that changed by class every n rounds."),
                      QStringLiteral("n"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("settle-ms"), QStringLiteral("Wait after each step has settled."), QStringLiteral("ms"),
                      QStringLiteral("300")});
    parser.addOption({QStringLiteral("collect"), QStringLiteral("Run the QML engine's garbage collection before each sample.")});
    parser.addOption({QStringLiteral("simple"), QStringLiteral("The simple show view instead of the advanced one.")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Folder of the benchmark clip."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
    const int censusEvery = std::max(1, parser.value(QStringLiteral("census-every")).toInt());

    const QString clip = benchClip(parser.value(QStringLiteral("clips")), QStringLiteral(VANTELO_MAKE_CLIPS));
    if (clip.isEmpty())
        return 1;

    OutputQml::registerTypes();
    AppServices services(std::make_unique<MemorySettingsStore>());
    ScriptedDialogs dialogs;
    dialogs.exchangeFile = QUrl::fromLocalFile(profile.filePath(QStringLiteral("Exchanged.hlvsession")));
    EngineServices engineServices = services.engineServices();
    engineServices.dialogs = &dialogs;
    engineServices.sessionsDirectory = profile.filePath(QStringLiteral("Sessions"));
    PlayerEngine engine(engineServices);
    engine.start();
    engine.setSimpleMode(parser.isSet(QStringLiteral("simple")));

    MenuActions actions;
    actions.isEditingText = [] { return false; };
    actions.undoText = [](bool) {};
    actions.openUrl = [](const QUrl &) {};
    actions.checkForUpdates = [](bool) {};
    actions.showAbout = [] {};
    actions.quit = [] {};
    MenuModel menus(engine, actions);

    QQmlApplicationEngine qml;
    qml.setInitialProperties({{QStringLiteral("engine"), QVariant::fromValue<QObject *>(&engine)},
                              {QStringLiteral("menuModel"), QVariant::fromValue<QObject *>(&menus)}});
    qml.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vantelo/Control/window/ControlWindow.qml")));
    auto *window = qobject_cast<QQuickWindow *>(qml.rootObjects().value(0));
    if (!window) {
        print(QStringLiteral("FAIL: the control window did not load"));
        return 1;
    }
    Day day{engine, *window};
    day.settleMs = std::max(0, parser.value(QStringLiteral("settle-ms")).toInt());
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&day] { ++day.frames; }, Qt::DirectConnection);
    if (!runUntil([&] { return day.frames.load() > 0; }, 60000)) {
        print(QStringLiteral("FAIL: the control window drew no frame"));
        return 1;
    }
    services.openMedia();

    // The day's sessions: two shows and a playlist of copies of the clip, all on preview windows
    // (the virtual display is the only monitor), and the first show exported for the imports.
    engine.setPreviewMode(true);
    engine.setPreviewCount(3);
    day.settle();
    const auto makeSession = [&](const QString &name, int videos) {
        engine.clearForTest();
        engine.addVideos(QList<QUrl>(videos, QUrl::fromLocalFile(clip)));
        engine.saveSession(name);
        day.settle();
    };
    makeSession(QStringLiteral("S1"), 3);
    makeSession(QStringLiteral("S2"), 2);
    engine.switchTab(true);
    day.settle();
    makeSession(QStringLiteral("P1"), 3);
    engine.switchTab(false);
    engine.loadSession(QStringLiteral("S1"));
    day.settle();
    engine.exportSession();
    print(QStringLiteral("sessions: %1; %2").arg(engine.sessionNames().join(QStringLiteral(", ")), engine.message()));

    print(QStringLiteral("%1 rounds of: open S2, import S1, preview windows 3/4/6, switch to the playlist, switch to "
                         "the show, open the demo show, open S1; the main thread's longest stall in each step (ms), "
                         "then the resident size (MB), live QObjects and the control window's items after the round")
              .arg(rounds));
    print(QStringLiteral("round  open  import  layout  to_playlist  to_show  demo  open_s1   rss_mb  heap_mb  objects  items  threads  load"));
    const int counts[] = {3, 4, 6};
    QMap<QString, int> firstCensus;
    Stats toShow, toPlaylist, rss;
    for (int round = 1; round <= rounds && !day.failed; ++round) {
        const double open = day.step([&] { engine.loadSession(QStringLiteral("S2")); });
        const double import = day.step([&] { engine.importSession(); });
        const QString imported = engine.sessionName();
        const double layout = day.step([&] { engine.setPreviewCount(counts[round % 3]); });
        const double playlist = day.step([&] { engine.switchTab(true); });
        const double show = day.step([&] { engine.switchTab(false); });
        const double demo = day.step([&] { engine.loadSession(QStringLiteral("Demo Show")); });
        const double openS1 = day.step([&] { engine.loadSession(QStringLiteral("S1")); });
        // The imported copy goes again, so that every round lists the same sessions.
        if (imported != QStringLiteral("S1"))
            engine.deleteSession(imported);
        day.settle();

        if (parser.isSet(QStringLiteral("collect")))
            qml.collectGarbage();
        malloc_trim(0);
        const struct mallinfo2 heap = mallinfo2();
        const qint64 rssKb = statusKb(QStringLiteral("self"), "VmRSS");
        toShow.add(show);
        toPlaylist.add(playlist);
        rss.add(double(rssKb) / 1024.0);
        print(QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8  %9  %10  %11  %12  %13  %14")
                  .arg(round, 5).arg(open, 4, 'f', 0).arg(import, 6, 'f', 0).arg(layout, 6, 'f', 0)
                  .arg(playlist, 11, 'f', 0).arg(show, 7, 'f', 0).arg(demo, 4, 'f', 0).arg(openS1, 7, 'f', 0)
                  .arg(bytesText(rssKb), 7).arg(bytesText(qint64(heap.uordblks + heap.hblkhd) / 1024), 7)
                  .arg(ObjectCensus::count(), 7).arg(itemCount(window->contentItem()), 5)
                  .arg(statusKb(QStringLiteral("self"), "Threads"), 7).arg(loadAverage()));
        if (round == 1)
            firstCensus = ObjectCensus::byClass();
        else if (round % censusEvery == 0 || round == rounds)
            printCensusChange(firstCensus, ObjectCensus::byClass(), 16);
    }
    print(QStringLiteral("switch to the show:     %1").arg(toShow.line()));
    print(QStringLiteral("switch to the playlist: %1").arg(toPlaylist.line()));
    if (!rss.values.empty())
        print(QStringLiteral("resident size: first round %1 MB, last %2 MB, %3 MB a round")
                  .arg(rss.values.front(), 0, 'f', 1).arg(rss.values.back(), 0, 'f', 1)
                  .arg(rss.values.size() > 1 ? (rss.values.back() - rss.values.front()) / double(rss.values.size() - 1) : 0.0, 0, 'f', 2));
    engine.shutdown();
    return day.failed ? 1 : 0;
}
