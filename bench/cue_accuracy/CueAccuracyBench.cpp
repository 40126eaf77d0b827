// Light cues of a playing show (the engine on a real 1080p GStreamer player): the time from each
// cue's moment on the master clock to its Note On heard by a capture client on a dummy JACK
// server that the benchmark starts for itself (stopped by its PID at the end). A cue's moment is
// the common start instant plus its time: the master shows position p at instant + p. The show
// runs twice: once with the main thread free, once with the main thread stalled for
// --stall-ms around every cue moment (a re-layout, a save, windows drawing). Every sent cue's
// lateness is reported, however late; a cue is missing only when its note never arrives. Also
// how late the engine's main thread learns that a cue left (its light state and flash).
//
//   build/bench/bin/cue_accuracy [--cues 100] [--spacing 0.25] [--period 32] [--stall-ms 100]
//                                [--server NAME] [--clips DIR]
#include "BenchSupport.h"
#include "ChildProgram.h"
#include "EngineFixture.h"
#include "EngineTestAccess.h"
#include "GstPlayerFactory.h"
#include "JackMidiCapture.h"
#include "MediaBenchMain.h"
#include "MIDIOut.h"
#include "MediaRuntime.h"
#include "RecordingPlayer.h"
#include "SystemClock.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr double msNs = 1e6;
constexpr int sampleRate = 48000;

using BenchSupport::loadAverage;
using BenchSupport::print;
using BenchSupport::runFor;
using BenchSupport::runUntil;
using BenchSupport::Stats;

qint64 nanoseconds(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

// The engine's MIDI output, with the clock time at which the engine (on the main thread) took
// each report of scheduled notes that had left.
class TimedMidiPort : public MidiPort {
public:
    explicit TimedMidiPort(MIDIOut &out) : m_out(out) {}

    bool isReady() const override { return m_out.isReady(); }
    std::optional<QString> destinationName() const override { return m_out.destinationName(); }
    void setDestinationName(const std::optional<QString> &name) override { m_out.setDestinationName(name); }
    void press(quint8 note, quint8 channel, bool sendNoteOff) override { m_out.press(note, channel, sendNoteOff); }
    QStringList destinationNames() const override { return m_out.destinationNames(); }
    void schedule(std::vector<ScheduledNotes> entries) override { m_out.schedule(std::move(entries)); }
    std::vector<quint64> cancelSchedule() override { return noted(m_out.cancelSchedule()); }
    std::vector<quint64> takeSent() override { return noted(m_out.takeSent()); }
    void setSentHandler(std::function<void()> handler) override { m_out.setSentHandler(std::move(handler)); }

    QList<qint64> reportedAt; // one per scheduled entry that left, in order

private:
    std::vector<quint64> noted(std::vector<quint64> tags)
    {
        const qint64 now = MediaRuntime::clockNow();
        for (std::size_t i = 0; i < tags.size(); ++i)
            reportedAt.append(now);
        return tags;
    }

    MIDIOut &m_out;
};

// A dummy JACK server of our own, so that its period (the granularity at which MIDI leaves) is
// ours to choose; ended by its own PID. Synchronous: on a loaded machine a late client delays the
// period instead of missing it, which would lose the notes of that period for the capture.
class JackServer {
public:
    bool start(const QString &name, int period)
    {
        m_server.process.setProgram(QStringLiteral("jackd"));
        m_server.process.setArguments({QStringLiteral("--realtime"), QStringLiteral("--sync"), QStringLiteral("-n"), name, QStringLiteral("-d"),
                                QStringLiteral("dummy"), QStringLiteral("-r"), QString::number(sampleRate),
                                QStringLiteral("-p"), QString::number(period)});
        m_server.process.setStandardOutputFile(QProcess::nullDevice());
        m_server.process.setStandardErrorFile(QProcess::nullDevice());
        m_server.process.start();
        return m_server.process.waitForStarted(5000);
    }
    bool running() const { return m_server.process.state() == QProcess::Running; }

private:
    ChildProgram m_server; // ended by its PID when this goes
};

} // namespace

int benchmarkMain(int argc, char **argv)
{
    BenchSupport::useHeadlessQt();
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("cues"), QStringLiteral("Cues in the show."), QStringLiteral("n"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("spacing"), QStringLiteral("Seconds between cues (each also moved by up to 20 ms)."),
                      QStringLiteral("s"), QStringLiteral("0.25")});
    parser.addOption({QStringLiteral("period"), QStringLiteral("JACK period in frames at 48 kHz."), QStringLiteral("frames"),
                      QStringLiteral("32")});
    parser.addOption({QStringLiteral("stall-ms"), QStringLiteral("Main-thread stall around each cue moment in the second run (0: one run only)."),
                      QStringLiteral("ms"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("Use this running JACK server instead of starting one."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const int cueCount = std::max(1, parser.value(QStringLiteral("cues")).toInt());
    const double spacing = std::max(0.07, parser.value(QStringLiteral("spacing")).toDouble());
    const int period = std::max(16, parser.value(QStringLiteral("period")).toInt());
    const int stallMs = std::max(0, parser.value(QStringLiteral("stall-ms")).toInt());
    const QString clips = parser.value(QStringLiteral("clips"));
    const QString file = BenchSupport::benchClip(clips, QStringLiteral(VANTELO_MAKE_CLIPS));
    if (file.isEmpty())
        return 1;
    if (0.5 + spacing * cueCount > 58) {
        print(QStringLiteral("FAIL: %1 cues %2 s apart do not fit the 60 s clip").arg(cueCount).arg(spacing));
        return 1;
    }

    // The server, and the capture client that hears the virtual source "Vantelo".
    JackServer server;
    QString serverName = parser.value(QStringLiteral("server"));
    if (serverName.isEmpty()) {
        serverName = QStringLiteral("vantelo-cue-bench-%1").arg(QCoreApplication::applicationPid());
        if (!server.start(serverName, period)) {
            print(QStringLiteral("FAIL: jackd did not start"));
            return 1;
        }
    }
    qputenv("JACK_DEFAULT_SERVER", serverName.toUtf8()); // RtMidi opens the default server
    // JACK says on stderr each time the server is not there yet.
    std::unique_ptr<JackMidiCapture> capture;
    for (int attempt = 0; attempt < 75; ++attempt) {
        QThread::msleep(200);
        capture.reset();
        capture = std::make_unique<JackMidiCapture>("cue-bench-capture", serverName.toStdString());
        if (capture->isOpen() || (!parser.isSet(QStringLiteral("server")) && !server.running()))
            break;
    }
    if (!capture->isOpen() || !capture->addInput("lights")) {
        print(QStringLiteral("FAIL: no JACK server answers under %1").arg(serverName));
        return 1;
    }
    MIDIOut midi(std::vector{MidiSystem::jack});
    if (!midi.isReady() || capture->connectSources("Vantelo", "lights") != 1) {
        print(QStringLiteral("FAIL: the MIDI output is not heard on %1").arg(serverName));
        return 1;
    }
    // A new connection carries messages only from a later period on.
    const bool live = runUntil([&] {
        midi.send(std::array<unsigned char, 1>{0xF8});
        return runUntil([&] { return !capture->messages().empty(); }, 50);
    }, 5000);
    runFor(100);
    capture->clear();
    if (!live) {
        print(QStringLiteral("FAIL: the capture hears nothing"));
        return 1;
    }

    // The engine: one shown 1080p track on a real player, the real output behind a timer.
    const bool device = GstPlayer::audioDeviceAvailable();
    GstPlayerFactory gstPlayers(device ? GstPlayer::AudioOutput::device : GstPlayer::AudioOutput::none);
    RecordingPlayerFactory players(gstPlayers);
    SystemClock clock;
    TimedMidiPort timed(midi);
    EngineFixture fixture;
    EngineServices services = fixture.services();
    services.players = &players;
    services.clock = &clock;
    services.midi = &timed;
    fixture.engine = std::make_unique<PlayerEngine>(services);
    PlayerEngine &engine = *fixture.engine;
    VideoTrack *track = EngineTestAccess::makeTrack(engine, QUrl::fromLocalFile(file));
    engine.appendTrack(track);
    fixture.showOnScreen(track, QRect(1440, 0, 1920, 1080))->setPlayer(track->player());
    if (!runUntil([&] { return engine.duration() > 0 && track->player()->status() == MediaPlayer::Status::ready; }, 30000)) {
        print(QStringLiteral("FAIL: player not ready"));
        return 1;
    }

    QRandomGenerator random(20261216);
    QList<LightCue> cues;
    for (int i = 0; i < cueCount; ++i)
        cues.append({QUuid::createUuid(), 0.5 + i * spacing + random.bounded(0.02), qint64(i % 16 + 1)});
    engine.setMidiSendNoteOff(false);
    engine.setCues(cues);

    const QString serverText = parser.isSet(QStringLiteral("server"))
        ? QStringLiteral("JACK server %1").arg(serverName)
        : QStringLiteral("own dummy JACK server, period %1 frames = %2 ms").arg(period).arg(1000.0 * period / sampleRate, 0, 'f', 2);
    print(QStringLiteral("cue_accuracy: %1 cues %2 s apart on %3, %4, %5 cores, load average %6")
              .arg(cueCount).arg(spacing).arg(QFileInfo(file).fileName()).arg(serverText)
              .arg(QThread::idealThreadCount()).arg(loadAverage()));

    // The engine's own 0.1 s tick runs as in the program.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &engine, &PlayerEngine::tick);
    tick.start(100);
    RecordingPlayer *master = players.made.value(0);
    const auto noteOns = [&] {
        std::vector<JackMidiCapture::Message> ons;
        for (const auto &message : capture->messages()) {
            if (!message.bytes.empty() && message.bytes[0] == 0x90)
                ons.push_back(message);
        }
        return ons;
    };

    bool allMet = true;
    for (const int stall : stallMs > 0 ? QList<int>{0, stallMs} : QList<int>{0}) {
        capture->clear();
        timed.reportedAt.clear();
        const qsizetype startsBefore = master->startTimes.size();
        // A cross-check of the moments: the master's position read against the clock.
        QList<qint64> origins;
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        QObject::connect(&sampler, &QTimer::timeout, &engine, [&] {
            if (engine.isPlaying() && !engine.busy() && master->currentTime() > 0.1)
                origins.append(master->clockNow() - qint64(master->currentTime() * 1e9));
        });
        sampler.start(37);
        // The stall: the main thread sleeps from stall/2 before each cue moment to stall/2 after.
        QList<qint64> stalledAt;
        QTimer staller;
        staller.setTimerType(Qt::PreciseTimer);
        qsizetype nextStall = 0;
        QObject::connect(&staller, &QTimer::timeout, &engine, [&] {
            if (master->startTimes.size() <= startsBefore || nextStall >= cues.size())
                return;
            const qint64 moment = master->startTimes.last() + qint64(cues[nextStall].time * 1e9);
            const qint64 now = MediaRuntime::clockNow();
            if (now < moment - stall * 500'000LL)
                return;
            if (now < moment) { // a late timer is not counted as a stall around this moment
                stalledAt.append(now);
                QThread::usleep(ulong((moment + stall * 500'000LL - now) / 1000));
            }
            ++nextStall;
        });
        if (stall > 0)
            staller.start(1);

        engine.stop();
        engine.play();
        const int limitMs = int((cues.last().time + 10) * 1000);
        runUntil([&] { return int(noteOns().size()) >= cueCount; }, limitMs);
        runFor(300);
        engine.pause();
        sampler.stop();
        staller.stop();

        const auto ons = noteOns();
        if (master->startTimes.size() != startsBefore + 1) {
            print(QStringLiteral("FAIL: the show did not start exactly once"));
            return 1;
        }
        const qint64 instant = master->startTimes.last(); // the master shows 0 s there
        // Each cue's note among those heard, in order: the first not yet taken with its note
        // before the next cue of the same note falls due (the same note comes back 16 cues later).
        Stats heardMs, reportedMs, positionOrigin;
        QStringList missing, late;
        qsizetype next = 0;
        for (int i = 0; i < cueCount; ++i) {
            const qint64 moment = instant + qint64(cues[i].time * 1e9);
            const qint64 nextSameNote = i + 16 < cueCount ? instant + qint64(cues[i + 16].time * 1e9) : std::numeric_limits<qint64>::max();
            qsizetype found = -1;
            for (qsizetype k = next; k < qsizetype(ons.size()); ++k) {
                if (nanoseconds(ons[size_t(k)].handled) >= nextSameNote)
                    break;
                if (ons[size_t(k)].bytes.size() == 3 && ons[size_t(k)].bytes[1] == 59 + cues[i].button) {
                    found = k;
                    break;
                }
            }
            if (found < 0) {
                missing.append(QString::number(cues[i].time, 'f', 3));
                continue;
            }
            next = found + 1;
            const double lateness = double(nanoseconds(ons[size_t(found)].handled) - moment) / msNs;
            heardMs.add(lateness);
            if (lateness > 10)
                late.append(QStringLiteral("%1 s (%2 ms)").arg(cues[i].time, 0, 'f', 3).arg(lateness, 0, 'f', 1));
        }
        for (qsizetype i = 0; i < std::min<qsizetype>(timed.reportedAt.size(), cueCount); ++i)
            reportedMs.add(double(timed.reportedAt[i] - (instant + qint64(cues[i].time * 1e9))) / msNs);
        for (qint64 origin : origins)
            positionOrigin.add(double(origin - instant) / msNs);

        print(stall > 0 ? QStringLiteral("-- main thread stalled %1 ms around each cue moment (%2 stalls), load average %3")
                              .arg(stall).arg(stalledAt.size()).arg(loadAverage())
                        : QStringLiteral("-- main thread free, load average %1").arg(loadAverage()));
        print(QStringLiteral("cue moment → Note On heard through JACK  %1  (%2 of %3 cues)")
                  .arg(heardMs.line()).arg(heardMs.values.size()).arg(cueCount));
        print(QStringLiteral("cue moment → main thread applies it      %1").arg(reportedMs.line()));
        print(QStringLiteral("check: clock − master position vs start instant (%1 samples): %2")
                  .arg(positionOrigin.values.size()).arg(positionOrigin.line()));
        if (!late.isEmpty())
            print(QStringLiteral("heard more than 10 ms late: %1").arg(late.join(QStringLiteral(", "))));
        if (!missing.isEmpty())
            print(QStringLiteral("missing (never heard): %1 cues, at %2 s").arg(missing.size()).arg(missing.join(QStringLiteral(", "))));
        if (capture->xruns() > 0)
            print(QStringLiteral("the JACK server overran %1 period(s) so far").arg(capture->xruns()));
        const bool met = missing.isEmpty() && heardMs.at(0.5) <= 2.0 && heardMs.at(1) <= 10.0 && heardMs.at(0) >= -1.0;
        allMet = allMet && met;
        print(QStringLiteral("goal (heard: median ≤ 2 ms, max ≤ 10 ms, none early, none missing): %1")
                  .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met")));
    }
    print(QStringLiteral("load average after: %1").arg(loadAverage()));
    tick.stop();
    fixture.engine->shutdown();
    fixture.engine.reset();
    return 0;
}
