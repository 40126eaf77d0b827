// Play through the engine on N shown 1080p tracks (real GStreamer players, fake windows): the
// time from the request to the common start instant and to the first frames, the spread of the
// first frames, whether every player got the one start instant, and how far the playhead lags
// the master with the 0.1 s tick running.
#include "BenchSupport.h"
#include "EngineFixture.h"
#include "EngineTestAccess.h"
#include "FrameHub.h"
#include "GstPlayerFactory.h"
#include "MediaBenchMain.h"
#include "MediaRuntime.h"
#include "RecordingPlayer.h"
#include "SystemClock.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace BenchSupport;

constexpr double msNs = 1e6;

struct Measure {
    Stats toInstantMs;     // request → the common start instant T
    Stats toFirstFrameMs;  // request → the last player's first frame
    Stats spreadMs;        // first frames at the appsinks, greatest minus smallest
    Stats offsetMs;        // earliest first frame minus T
    int failures = 0;
    int notOneInstant = 0; // a start where some player got no startAt(T) or another T
};

class Bench {
public:
    Bench(EngineFixture &fixture, RecordingPlayerFactory &players) : m_fixture(fixture), m_players(players) {}

    PlayerEngine &engine() { return *m_fixture.engine; }

    // `request` runs play() or seekTo(): measures the start it causes.
    void measure(const std::function<void()> &request, Measure &into)
    {
        // Counted from the moment each player is started: a player that was running may still
        // hand a frame of its old run to the sink between the request and its pause.
        QList<qsizetype> startsBefore;
        for (RecordingPlayer *player : m_players.made) {
            player->frameHub()->resetFirstPlayedFrameTime();
            player->beforeStart = [](RecordingPlayer &p) { p.frameHub()->resetFirstPlayedFrameTime(); };
            startsBefore.append(player->startTimes.size());
        }
        const int playsBefore = plainPlays();
        const qint64 requested = MediaRuntime::clockNow();
        request();
        if (!runUntil([&] { return engine().isPlaying() && !engine().busy(); }, 10000)
            || !runUntil([&] { return allFirstFramesIn(); }, 5000)) {
            ++into.failures;
            return;
        }
        QList<qint64> instants;
        for (int i = 0; i < m_players.made.size(); ++i) {
            const QList<qint64> &times = m_players.made[i]->startTimes;
            if (times.size() == startsBefore[i] + 1)
                instants.append(times.last());
        }
        const bool oneInstant = instants.size() == m_players.made.size() && plainPlays() == playsBefore
            && std::all_of(instants.begin(), instants.end(), [&](qint64 t) { return t == instants.first(); });
        if (!oneInstant) {
            ++into.notOneInstant;
            return;
        }
        qint64 first = INT64_MAX, last = INT64_MIN;
        for (RecordingPlayer *player : m_players.made) {
            const qint64 at = player->frameHub()->firstPlayedFrameTime();
            first = std::min(first, at);
            last = std::max(last, at);
        }
        const qint64 instant = instants.first();
        into.toInstantMs.add(double(instant - requested) / msNs);
        into.toFirstFrameMs.add(double(last - requested) / msNs);
        into.spreadMs.add(double(last - first) / msNs);
        into.offsetMs.add(double(first - instant) / msNs);
    }

private:
    bool allFirstFramesIn() const
    {
        return std::all_of(m_players.made.begin(), m_players.made.end(),
                           [](RecordingPlayer *p) { return p->frameHub()->firstPlayedFrameTime() >= 0; });
    }
    int plainPlays() const
    {
        int count = 0;
        for (RecordingPlayer *player : m_players.made)
            count += player->plainPlays;
        return count;
    }

    EngineFixture &m_fixture;
    RecordingPlayerFactory &m_players;
};

} // namespace

int benchmarkMain(int argc, char **argv)
{
    useHeadlessQt();
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Starts of each kind."), QStringLiteral("n"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("tracks"), QStringLiteral("Shown tracks."), QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const int trackCount = std::max(1, parser.value(QStringLiteral("tracks")).toInt());
    const QString clips = parser.value(QStringLiteral("clips"));
    const QString file = benchClip(clips, QStringLiteral(VANTELO_MAKE_CLIPS));
    if (file.isEmpty())
        return 1;

    const bool device = GstPlayer::audioDeviceAvailable();
    GstPlayerFactory gstPlayers(device ? GstPlayer::AudioOutput::device : GstPlayer::AudioOutput::none);
    RecordingPlayerFactory players(gstPlayers);
    SystemClock clock;
    EngineFixture fixture;
    EngineServices services = fixture.services();
    services.players = &players;
    services.clock = &clock;
    fixture.engine = std::make_unique<PlayerEngine>(services);
    PlayerEngine &engine = *fixture.engine;

    for (int i = 0; i < trackCount; ++i) {
        VideoTrack *track = EngineTestAccess::makeTrack(engine, QUrl::fromLocalFile(file));
        engine.appendTrack(track);
        fixture.showOnScreen(track, QRect(1440 + 1920 * i, 0, 1920, 1080))->setPlayer(track->player());
    }
    if (!runUntil([&] { return engine.duration() > 0 && std::all_of(players.made.begin(), players.made.end(), [](auto *p) {
                           return p->status() == MediaPlayer::Status::ready;
                       }); }, 30000)) {
        print(QStringLiteral("FAIL: players not ready"));
        return 1;
    }
    print(QStringLiteral("engine_start: %1 shown tracks of %2, %3 runs, audio %4, %5 cores, load average %6")
              .arg(trackCount).arg(QFileInfo(file).fileName()).arg(runs)
              .arg(device ? QStringLiteral("device") : QStringLiteral("null sink"))
              .arg(QThread::idealThreadCount()).arg(loadAverage()));

    // The engine's own 0.1 s tick, and a sampler of how far the playhead lags the master.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &engine, &PlayerEngine::tick);
    tick.start(100);
    Stats lagMs;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, &engine, [&] {
        if (engine.isPlaying() && !engine.busy() && engine.master())
            lagMs.add(std::abs(engine.master()->currentTime() - engine.currentTime()) * 1000.0);
    });
    sampler.start(7);

    Bench bench(fixture, players);
    Measure fromPause, whilePlaying;
    QRandomGenerator random(20261216);
    for (int run = 0; run < runs; ++run) {
        engine.pause();
        engine.seekTo(2.0 + random.bounded(50.0));
        runFor(300); // the paused seek lands
        bench.measure([&] { engine.play(); }, fromPause);
        runFor(500);
        const double to = 2.0 + random.bounded(50.0);
        bench.measure([&] { engine.seekTo(to); }, whilePlaying);
        runFor(300);
    }
    engine.pause();
    tick.stop();
    sampler.stop();

    for (auto [name, m] : {std::pair{"play from pause", &fromPause}, std::pair{"seek while playing", &whilePlaying}}) {
        print(QStringLiteral("%1: %2 starts%3%4").arg(QString::fromLatin1(name)).arg(m->toInstantMs.values.size())
                  .arg(m->failures ? QStringLiteral(", %1 failed").arg(m->failures) : QString())
                  .arg(m->notOneInstant ? QStringLiteral(", %1 not at one instant").arg(m->notOneInstant) : QString()));
        print(QStringLiteral("  request→running (T)    %1").arg(m->toInstantMs.line()));
        print(QStringLiteral("  request→last 1st frame %1").arg(m->toFirstFrameMs.line()));
        print(QStringLiteral("  first-frame spread     %1").arg(m->spreadMs.line()));
        print(QStringLiteral("  first frame − T        %1").arg(m->offsetMs.line()));
    }
    print(QStringLiteral("playhead lag behind the master (tick 0.1 s, %1 samples): %2")
              .arg(lagMs.values.size()).arg(lagMs.line()));
    print(QStringLiteral("load average after: %1").arg(loadAverage()));
    fixture.engine->shutdown();
    fixture.engine.reset();
    return 0;
}
