// The control window while a show plays: four shown 1080p videos on real GStreamer players, 100
// light cues, the thumbnail strip loading, and the timeline zoomed in and following the
// playhead. Measures how long the main thread is kept from a 1 ms timer (its stalls) and how
// late each cue's Note On leaves the sending thread after the cue's moment on the master clock
// (`cue_accuracy` gives the figure heard through JACK, without a window).
//
//   build/bench/bin/timeline_liveness [--seconds 30] [--zoom 10] [--cues 100] [--tracks 4] [--no-window]
//
// --no-window plays the same show without the window: the machine's own share of the stalls.
//
// Offscreen by default; QT_QPA_PLATFORM=xcb with DISPLAY set draws on a real (or virtual) display.
#include "BenchSupport.h"
#include "EngineFixture.h"
#include "EngineTestAccess.h"
#include "Filmstrip.h"
#include "FrameGrabber.h"
#include "GstPlayerFactory.h"
#include "MediaBenchMain.h"
#include "MediaRuntime.h"
#include "MidiSender.h"
#include "OutputQml.h"
#include "RecordingPlayer.h"
#include "SystemClock.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <mutex>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;
using BenchSupport::runFor;
using BenchSupport::runUntil;
using BenchSupport::Stats;

constexpr double msNs = 1e6;

// The engine's MIDI output as a clock: when each note left, on the same kind of sending thread
// as the real output's, without a MIDI system behind it.
class SendTimes : public MidiPort {
public:
    bool isReady() const override { return true; }
    std::optional<QString> destinationName() const override { return std::nullopt; }
    void setDestinationName(const std::optional<QString> &) override {}
    void press(quint8, quint8, bool) override {}
    QStringList destinationNames() const override { return {}; }
    void schedule(std::vector<ScheduledNotes> entries) override
    {
        std::vector<MidiSender::Entry> timed;
        for (const ScheduledNotes &entry : entries) {
            timed.push_back({entry.tag, entry.clockTimeNs, [this, notes = entry.notes.size()] {
                                 const std::lock_guard lock(m_mutex);
                                 const qint64 now = MediaRuntime::clockNow();
                                 for (std::size_t i = 0; i < notes; ++i) // one per cue, in time order
                                     m_sentAt.append(now);
                             }});
        }
        m_sender.schedule(std::move(timed));
    }
    std::vector<quint64> cancelSchedule() override { return m_sender.cancelSchedule(); }
    std::vector<quint64> takeSent() override { return m_sender.takeSent(); }
    void setSentHandler(std::function<void()> handler) override { m_sender.setSentHandler(std::move(handler)); }

    QList<qint64> sentAt() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sentAt;
    }

private:
    mutable std::mutex m_mutex;
    QList<qint64> m_sentAt;
    MidiSender m_sender; // last: stops before the list goes
};

constexpr char windowQml[] = R"(
import QtQuick
import Vantelo.Control
Window {
    id: root
    required property QtObject testEngine
    width: 1180; height: 760; visible: true
    ControlView { anchors.fill: parent; engine: root.testEngine }
}
)";

} // namespace

int benchmarkMain(int argc, char **argv)
{
    BenchSupport::useHeadlessQt();
    // A QApplication, as the program's is: the control view's dialogs are widgets.
    QApplication app(argc, argv);
    // The cards' previews draw with the output windows' VideoView.
    OutputQml::registerTypes();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of playing."), QStringLiteral("s"), QStringLiteral("30")});
    parser.addOption({QStringLiteral("zoom"), QStringLiteral("Timeline zoom."), QStringLiteral("z"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("cues"), QStringLiteral("Cues in the show."), QStringLiteral("n"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("tracks"), QStringLiteral("Shown videos."), QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("no-window"), QStringLiteral("The same show without the control window.")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const double seconds = std::clamp(parser.value(QStringLiteral("seconds")).toDouble(), 5.0, 55.0);
    const double zoom = parser.value(QStringLiteral("zoom")).toDouble();
    const int cueCount = std::max(1, parser.value(QStringLiteral("cues")).toInt());
    const int trackCount = std::clamp(parser.value(QStringLiteral("tracks")).toInt(), 1, 8);
    const bool withWindow = !parser.isSet(QStringLiteral("no-window"));
    const QString file = BenchSupport::benchClip(parser.value(QStringLiteral("clips")), QStringLiteral(VANTELO_MAKE_CLIPS));
    if (file.isEmpty())
        return 1;

    GstPlayerFactory gstPlayers(GstPlayer::AudioOutput::none);
    RecordingPlayerFactory players(gstPlayers);
    SystemClock clock;
    SendTimes midi;
    FrameGrabber grabber;
    Filmstrip filmstrip(&grabber);
    EngineFixture fixture;
    EngineServices services = fixture.services();
    services.players = &players;
    services.clock = &clock;
    services.midi = &midi;
    services.filmstrip = &filmstrip;
    fixture.engine = std::make_unique<PlayerEngine>(services);
    PlayerEngine &engine = *fixture.engine;
    QList<VideoTrack *> tracks;
    for (int i = 0; i < trackCount; ++i) {
        VideoTrack *track = EngineTestAccess::makeTrack(engine, QUrl::fromLocalFile(file));
        engine.appendTrack(track);
        fixture.showOnScreen(track, QRect(1440 + 1920 * i, 0, 1920, 1080))->setPlayer(track->player());
        tracks.append(track);
    }
    const bool ready = runUntil([&] {
        return engine.duration() > 0 && std::all_of(tracks.begin(), tracks.end(), [](VideoTrack *track) {
            return track->player()->status() == MediaPlayer::Status::ready;
        });
    }, 60000);
    if (!ready) {
        print(QStringLiteral("FAIL: players not ready"));
        return 1;
    }

    QRandomGenerator random(20261216);
    QList<LightCue> cues;
    const double spacing = (seconds - 1.0) / cueCount;
    for (int i = 0; i < cueCount; ++i)
        cues.append({QUuid::createUuid(), 0.5 + i * spacing + random.bounded(0.02), qint64(i % 16 + 1)});
    engine.setCues(cues);
    engine.setSimpleMode(false);
    engine.setTimelineZoom(zoom);

    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *timeline = nullptr;
    int frames = 0;
    // Main-thread time from a frame's start (after animating) to its swap; where a render thread
    // draws, it includes waiting for that thread.
    Stats frameWork;
    QElapsedTimer frameStart;
    if (withWindow) {
        QQmlComponent component(&qml);
        component.setData(windowQml, QUrl::fromLocalFile(QStringLiteral("/timeline-liveness/Window.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("testEngine"), QVariant::fromValue<QObject *>(&engine)}})));
        if (!window) {
            print(QStringLiteral("FAIL: %1").arg(component.errorString()));
            return 1;
        }
        QObject::connect(window.get(), &QQuickWindow::afterAnimating, [&] { frameStart.restart(); });
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] {
            ++frames;
            if (engine.isPlaying() && frameStart.isValid())
                frameWork.add(double(frameStart.nsecsElapsed()) / msNs);
        });
        runUntil([&] { return window->isExposed(); }, 5000);
        timeline = window->findChild<QQuickItem *>(QStringLiteral("timeline"));
        if (!timeline) {
            print(QStringLiteral("FAIL: no timeline in the window"));
            return 1;
        }
    }
    engine.updateFilmstrip();
    runFor(500);

    print(QStringLiteral("timeline_liveness: %1 shown tracks of %2, %3 cues, zoom %4, %5 s playing, %6, %7 cores, load average %8")
              .arg(trackCount).arg(QFileInfo(file).fileName()).arg(cueCount).arg(zoom).arg(seconds)
              .arg(withWindow ? QStringLiteral("window on ") + QGuiApplication::platformName() : QStringLiteral("no window"))
              .arg(QThread::idealThreadCount()).arg(loadAverage()));

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &engine, &PlayerEngine::tick);
    tick.start(100);

    // The probe: a 1 ms timer; every gap beyond its interval is time the main thread was busy.
    Stats stalls;
    QList<std::pair<double, double>> longest; // (stall ms, seconds into the show) over 16 ms
    QElapsedTimer sinceLast;
    int scrolls = 0; // the band's jumps after the playhead, seen by the probe
    const auto scrollOf = [&] { return timeline ? timeline->property("scrollX").toDouble() : 0.0; };
    double scrollX = scrollOf();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (engine.isPlaying() && sinceLast.isValid()) {
            const double stall = std::max(0.0, double(sinceLast.nsecsElapsed()) / msNs - 1.0);
            stalls.add(stall);
            if (stall > 16)
                longest.append({stall, engine.currentTime()});
        }
        sinceLast.restart();
        const double now = scrollOf();
        scrolls += now != scrollX;
        scrollX = now;
    });
    probe.start(1);

    const int framesBefore = frames;
    engine.play();
    runUntil([&] { return engine.isPlaying(); }, 10000);
    runFor(int(seconds * 1000));
    engine.pause();
    tick.stop();
    probe.stop();

    RecordingPlayer *master = players.made.value(0);
    if (!master || master->startTimes.size() != 1) {
        print(QStringLiteral("FAIL: the show did not start exactly once"));
        return 1;
    }
    const qint64 instant = master->startTimes.first();
    Stats lateness;
    const QList<qint64> sentAt = midi.sentAt();
    for (int i = 0; i < std::min(int(sentAt.size()), cueCount); ++i)
        lateness.add(double(sentAt[i] - (instant + qint64(cues[i].time * 1e9))) / msNs);

    const int drawn = std::count_if(filmstrip.frames().begin(), filmstrip.frames().end(),
                                    [](const QImage &image) { return !image.isNull(); });
    print(QStringLiteral("frames drawn %1 (%2/s), follow scrolls %3, thumbnails %4 of %5, cues sent %6 of %7")
              .arg(frames - framesBefore).arg((frames - framesBefore) / seconds, 0, 'f', 1).arg(scrolls)
              .arg(drawn).arg(filmstrip.frames().size()).arg(sentAt.size()).arg(cueCount));
    if (withWindow)
        print(QStringLiteral("frame, start to swap (%1 frames)      %2").arg(frameWork.values.size()).arg(frameWork.line()));
    print(QStringLiteral("main-thread stall (%1 samples)      %2   p99 %3 ms")
              .arg(stalls.values.size()).arg(stalls.line()).arg(stalls.at(0.99), 0, 'f', 3));
    print(QStringLiteral("cue moment → Note On leaves         %1").arg(lateness.line()));
    std::sort(longest.begin(), longest.end(), std::greater<>());
    QStringList worst;
    for (const auto &[stall, at] : longest.mid(0, 8))
        worst << QStringLiteral("%1 ms at %2 s").arg(stall, 0, 'f', 1).arg(at, 0, 'f', 1);
    print(QStringLiteral("stalls over 16 ms: %1%2").arg(longest.size())
              .arg(worst.isEmpty() ? QString() : QStringLiteral(", the worst: ") + worst.join(QStringLiteral(", "))));
    const bool met = stalls.at(0.99) <= 8 && stalls.at(1) <= 50;
    print(QStringLiteral("goal (stall p99 ≤ 8 ms, max ≤ 50 ms): %1; compare the cue figure with cue_accuracy's")
              .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met")));
    print(QStringLiteral("load average after: %1").arg(loadAverage()));
    window.reset();
    fixture.engine->shutdown();
    fixture.engine.reset();
    return 0;
}
