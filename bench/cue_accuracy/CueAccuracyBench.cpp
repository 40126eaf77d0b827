// Light cues of a playing show (the engine on a real 1080p GStreamer player): the time from each
// cue's moment on the master clock to its Note On leaving the MIDI output, heard by a capture
// client on a dummy JACK server that the benchmark starts for itself (stopped by its PID at the
// end). A cue's moment is the common start instant plus its time: the master shows position p
// at instant + p. Also the time to the engine's send, which leaves out JACK's period.
//
//   build/bench/bin/cue_accuracy [--cues 100] [--spacing 0.25] [--period 32] [--server NAME]
#include "BenchSupport.h"
#include "EngineFixture.h"
#include "EngineTestAccess.h"
#include "GstPlayerFactory.h"
#include "JackMidiCapture.h"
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

// The engine's MIDI output with the clock time of every press: when the engine sent the note.
class TimedMidiPort : public MidiPort {
public:
    explicit TimedMidiPort(MIDIOut &out) : m_out(out) {}

    bool isReady() const override { return m_out.isReady(); }
    std::optional<QString> destinationName() const override { return m_out.destinationName(); }
    void setDestinationName(const std::optional<QString> &name) override { m_out.setDestinationName(name); }
    void press(quint8 note, quint8 channel, bool sendNoteOff) override
    {
        pressedAt.append(MediaRuntime::clockNow());
        m_out.press(note, channel, sendNoteOff);
    }
    QStringList destinationNames() const override { return m_out.destinationNames(); }
    void schedule(std::vector<ScheduledNotes> entries) override { m_out.schedule(std::move(entries)); }
    std::vector<quint64> cancelSchedule() override { return m_out.cancelSchedule(); }
    std::vector<quint64> takeSent() override { return m_out.takeSent(); }
    void setSentHandler(std::function<void()> handler) override { m_out.setSentHandler(std::move(handler)); }

    QList<qint64> pressedAt;

private:
    MIDIOut &m_out;
};

// A dummy JACK server of our own, so that its period (the granularity at which MIDI leaves) is
// ours to choose; ended by its own PID. Synchronous: on a loaded machine a late client delays the
// period instead of missing it, which would lose the notes of that period for the capture.
class JackServer {
public:
    bool start(const QString &name, int period)
    {
        m_process.setProgram(QStringLiteral("jackd"));
        m_process.setArguments({QStringLiteral("--realtime"), QStringLiteral("--sync"), QStringLiteral("-n"), name, QStringLiteral("-d"),
                                QStringLiteral("dummy"), QStringLiteral("-r"), QString::number(sampleRate),
                                QStringLiteral("-p"), QString::number(period)});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        return m_process.waitForStarted(5000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    ~JackServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    QProcess m_process;
};

} // namespace

int main(int argc, char **argv)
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
    parser.addOption({QStringLiteral("server"), QStringLiteral("Use this running JACK server instead of starting one."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const int cueCount = std::max(1, parser.value(QStringLiteral("cues")).toInt());
    const double spacing = std::max(0.07, parser.value(QStringLiteral("spacing")).toDouble());
    const int period = std::max(16, parser.value(QStringLiteral("period")).toInt());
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
    // A cross-check of the moments: the master's position read against the clock.
    Stats positionOrigin; // clock − position, in ns; compared with the start instant below
    QList<qint64> origins;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, &engine, [&] {
        MediaPlayer *master = engine.master();
        if (engine.isPlaying() && !engine.busy() && master && master->currentTime() > 0.1) {
            const qint64 at = master->clockNow();
            origins.append(at - qint64(master->currentTime() * 1e9));
        }
    });
    sampler.start(37);

    const auto noteOns = [&] {
        std::vector<JackMidiCapture::Message> ons;
        for (const auto &message : capture->messages()) {
            if (!message.bytes.empty() && message.bytes[0] == 0x90)
                ons.push_back(message);
        }
        return ons;
    };
    engine.play();
    const int limitMs = int((cues.last().time + 10) * 1000);
    runUntil([&] { return int(noteOns().size()) >= cueCount; }, limitMs);
    runFor(200);
    engine.pause();
    tick.stop();
    sampler.stop();

    const auto ons = noteOns();
    RecordingPlayer *master = players.made.value(0);
    if (!master || master->startTimes.size() != 1) {
        print(QStringLiteral("FAIL: the show did not start exactly once"));
        return 1;
    }
    if (timed.pressedAt.size() != cueCount) {
        print(QStringLiteral("FAIL: %1 cues, %2 sent").arg(cueCount).arg(timed.pressedAt.size()));
        return 1;
    }
    const qint64 instant = master->startTimes.first(); // the master shows 0 s there
    // Each cue's note among what was heard: the same note, near its moment (the same note comes
    // back only 16 cues later).
    constexpr qint64 matchWindowNs = 200'000'000;
    std::vector<bool> taken(ons.size(), false);
    Stats sendMs, leaveMs;
    QStringList lost;
    QStringList late; // sent more than 10 ms after the moment
    for (int i = 0; i < cueCount; ++i) {
        const qint64 moment = instant + qint64(cues[i].time * 1e9);
        sendMs.add(double(timed.pressedAt[i] - moment) / msNs);
        if (timed.pressedAt[i] - moment > 10 * msNs)
            late.append(QStringLiteral("%1 s (%2 ms)").arg(cues[i].time, 0, 'f', 3).arg(double(timed.pressedAt[i] - moment) / msNs, 0, 'f', 1));
        const auto heard = std::find_if(ons.begin(), ons.end(), [&](const JackMidiCapture::Message &m) {
            const qint64 at = nanoseconds(m.handled);
            return !taken[size_t(&m - ons.data())] && m.bytes.size() == 3 && m.bytes[1] == 59 + cues[i].button
                && at > moment - matchWindowNs && at < moment + matchWindowNs;
        });
        if (heard == ons.end()) {
            lost.append(QString::number(cues[i].time, 'f', 3));
            continue;
        }
        taken[size_t(heard - ons.begin())] = true;
        leaveMs.add(double(nanoseconds(heard->handled) - moment) / msNs);
    }
    for (qint64 origin : origins)
        positionOrigin.add(double(origin - instant) / msNs);

    print(QStringLiteral("cue moment → engine sends Note On        %1").arg(sendMs.line()));
    print(QStringLiteral("cue moment → Note On heard through JACK  %1").arg(leaveMs.line()));
    print(QStringLiteral("check: clock − master position vs start instant (%1 samples): %2")
              .arg(positionOrigin.values.size()).arg(positionOrigin.line()));
    if (!late.isEmpty())
        print(QStringLiteral("sent more than 10 ms late: %1").arg(late.join(QStringLiteral(", "))));
    if (!lost.isEmpty())
        print(QStringLiteral("%1 notes sent but not heard, cues at %2 s")
                  .arg(lost.size()).arg(lost.join(QStringLiteral(", "))));
    const bool met = lost.isEmpty() && leaveMs.at(0.5) <= 2.0 && leaveMs.at(1) <= 10.0 && leaveMs.at(0) >= -1.0;
    print(QStringLiteral("goal (heard: median ≤ 2 ms, max ≤ 10 ms, none early): %1")
              .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met")));
    print(QStringLiteral("load average after: %1").arg(loadAverage()));
    fixture.engine->shutdown();
    fixture.engine.reset();
    return 0;
}
