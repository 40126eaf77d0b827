// Synchronised start of N GStreamer players, the way the engine does it: pause, exact seek,
// preroll, then one base time 100 ms ahead. Prints request → prerolled times and the spread of
// the first frames, and what one video costs on several sinks.
#include "BenchSupport.h"
#include "FrameHub.h"
#include "GstPlayerFactory.h"
#include "MediaBenchMain.h"
#include "MediaRuntime.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QVideoSink>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace BenchSupport;

// Times the synchronised start of several players of one clip and what extra views cost. Bench
// makes `count` players, each with its own QVideoSink added to its frame hub, and waitReady must
// succeed before start is used. start pauses every player, seeks all, prerolls all once every seek
// has answered, and then gives every player one start instant 100 ms after the last preroll
// answered. The Player fields carry the first-frame times from each sink's signal handler to
// start, and benchmarkMain gathers them into one Measure per kind of start before playCost
// compares one player on one and three sinks with three players.
constexpr qint64 msNs = 1'000'000;
// The lead from everyone prerolled to the shared start instant; offsetMs is measured against that
// instant.
constexpr qint64 startLeadNs = 100 * msNs;

// Filled by start: a start that times out at seek or preroll adds only to failures, but one that
// times out waiting for frames has already added its prerolledMs sample.
struct Measure {
    Stats prerolledMs;   // request → every player prerolled at the new position
    Stats appsinkSpreadMs; // first frames at the appsinks (where the clock wait happens)
    Stats sinkSpreadMs;    // first frames at the QVideoSinks (after the hop to the main thread)
    Stats offsetMs;        // earliest first frame minus the start instant
    int failures = 0;
};

struct Player {
    std::unique_ptr<MediaPlayer> media;
    std::unique_ptr<QVideoSink> sink;
    // -1 means not seen yet; start resets both before each seek.
    qint64 firstAppsink = -1;
    qint64 firstSink = -1;
    // Kept false through pause, seek and preroll so that frames delivered then are not taken as
    // the first played one.
    bool armed = false;
};

class Bench {
public:
    Bench(MediaPlayerFactory &factory, const QString &file, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto player = std::make_unique<Player>();
            player->media = factory.create(file);
            player->sink = std::make_unique<QVideoSink>();
            player->media->frameHub()->addSink(player->sink.get());
            Player *p = player.get();
            // The sink is the connection's context, so the handler goes with the sink; the raw `p`
            // stays valid while m_players owns the Player.
            QObject::connect(p->sink.get(), &QVideoSink::videoFrameChanged, p->sink.get(), [p] {
                // The first delivery after the first played frame; prerolled ones come earlier.
                if (p->armed && p->firstSink < 0 && p->media->frameHub()->firstPlayedFrameTime() >= 0)
                    p->firstSink = MediaRuntime::clockNow();
            });
            m_players.push_back(std::move(player));
        }
    }

    // Waits up to 30 s for every player to leave the unknown status, then succeeds only if all are
    // ready: one player ending in any other status fails the whole count.
    bool waitReady()
    {
        return runUntil([&] {
            return std::all_of(m_players.begin(), m_players.end(), [](const auto &p) {
                return p->media->status() != MediaPlayer::Status::unknown;
            });
        }, 30000) && std::all_of(m_players.begin(), m_players.end(), [](const auto &p) {
            return p->media->status() == MediaPlayer::Status::ready;
        });
    }

    // One synchronised start at `seconds`, as the engine runs it.
    void start(double seconds, Measure &measure)
    {
        // Everyone is paused and disarmed before any seek, so a player still running cannot stamp
        // a first frame for this start.
        for (auto &p : m_players) {
            p->armed = false;
            p->firstAppsink = p->firstSink = -1;
            p->media->pause();
        }
        const qint64 requested = MediaRuntime::clockNow();
        size_t sought = 0, prerolled = 0;
        for (auto &p : m_players)
            p->media->seekTo(seconds, [&](bool) { ++sought; });
        if (!runUntil([&] { return sought == m_players.size(); }, 10000)) {
            ++measure.failures;
            return;
        }
        // Preroll starts only after every seek has answered, as the overview's order requires.
        for (auto &p : m_players)
            p->media->preroll([&](bool) { ++prerolled; });
        if (!runUntil([&] { return prerolled == m_players.size(); }, 10000)) {
            ++measure.failures;
            return;
        }
        // The slowest player sets `ready`, so request→prerolled is the time of the last one.
        const qint64 ready = MediaRuntime::clockNow();
        measure.prerolledMs.add(double(ready - requested) / msNs);

        // For example ready = 5,000,000,000 ns gives at = 5,100,000,000 ns for every player.
        const qint64 at = ready + startLeadNs;
        for (auto &p : m_players) {
            // Armed before startAt so the handler can stamp the first delivery once a played frame
            // exists.
            p->armed = true;
            p->media->startAt(at);
        }
        // Every sink must have had a played frame within 3 s, or the start counts as failed.
        const bool shown = runUntil([&] {
            return std::all_of(m_players.begin(), m_players.end(),
                               [](const auto &p) { return p->firstSink >= 0; });
        }, 3000);
        if (!shown) {
            ++measure.failures;
            return;
        }
        // Spreads are max minus min; the offset is the earliest appsink frame minus `at`. Appsink
        // frames at at+2 ms and at+5 ms give a 3 ms spread and a 2 ms offset; a negative offset
        // means a frame came before the instant.
        qint64 appMin = INT64_MAX, appMax = INT64_MIN, sinkMin = INT64_MAX, sinkMax = INT64_MIN;
        for (auto &p : m_players) {
            p->firstAppsink = p->media->frameHub()->firstPlayedFrameTime();
            appMin = std::min(appMin, p->firstAppsink);
            appMax = std::max(appMax, p->firstAppsink);
            sinkMin = std::min(sinkMin, p->firstSink);
            sinkMax = std::max(sinkMax, p->firstSink);
        }
        measure.appsinkSpreadMs.add(double(appMax - appMin) / msNs);
        measure.sinkSpreadMs.add(double(sinkMax - sinkMin) / msNs);
        measure.offsetMs.add(double(appMin - at) / msNs);
    }

    void pauseAll()
    {
        for (auto &p : m_players)
            p->media->pause();
    }

    std::vector<std::unique_ptr<Player>> &players() { return m_players; }

private:
    std::vector<std::unique_ptr<Player>> m_players;
};

// User plus system time of the whole process, every thread included, so playCost's percentage can
// pass 100 when decoding uses several cores.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plays for `ms` and gives the CPU used (percent of one core) and the frames decoded per second.
std::pair<double, double> playCost(std::vector<MediaPlayer *> players, int ms)
{
    // Each player is seeked to 5 s in turn, and the frame counts are read afterwards, so frames
    // decoded for the seeks are not counted as played.
    quint64 frames = 0;
    for (MediaPlayer *player : players) {
        bool done = false;
        player->seekTo(5.0, [&](bool) { done = true; });
        runUntil([&] { return done; }, 10000);
        frames += player->frameHub()->frameCount();
    }
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (MediaPlayer *player : players)
        player->play();
    runFor(ms);
    for (MediaPlayer *player : players)
        player->pause();
    const double seconds = double(wall.elapsed()) / 1000.0;
    quint64 after = 0;
    for (MediaPlayer *player : players)
        after += player->frameHub()->frameCount();
    // For example 1.5 s of CPU over 3 s of wall time gives 50%, and 90 frames across all players
    // in 3 s gives 30 frames/s.
    return {100.0 * (cpuSeconds() - cpu) / seconds, double(after - frames) / seconds};
}

} // namespace

int benchmarkMain(int argc, char **argv)
{
    useHeadlessQt();
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Starts per player count."), QStringLiteral("n"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("players"), QStringLiteral("Player counts."), QStringLiteral("list"), QStringLiteral("1,2,4,8")});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Clip folder."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const QString clips = parser.value(QStringLiteral("clips"));
    const QString file = benchClip(clips, QStringLiteral(VANTELO_MAKE_CLIPS));
    if (file.isEmpty())
        return 1;

    // Without an audio device the players play into a null sink, and the header says which.
    const bool device = GstPlayer::audioDeviceAvailable();
    GstPlayerFactory factory(device ? GstPlayer::AudioOutput::device : GstPlayer::AudioOutput::none);
    print(QStringLiteral("sync_start: %1, %2 runs, audio %3, %4 cores")
              .arg(QFileInfo(file).fileName()).arg(runs)
              .arg(device ? QStringLiteral("device") : QStringLiteral("null sink"))
              .arg(QThread::idealThreadCount()));

    // A fixed seed gives the same start positions, between 2 and 52 s, on every run of the
    // benchmark.
    QRandomGenerator random(20261216);
    for (const QString &countText : parser.value(QStringLiteral("players")).split(QLatin1Char(','))) {
        const int count = countText.toInt();
        if (count < 1)
            continue;
        Bench bench(factory, file, count);
        if (!bench.waitReady()) {
            print(QStringLiteral("N=%1: FAIL, players not ready").arg(count));
            continue;
        }
        Measure fromPause, restart;
        // Each run: a start from pause, 400 ms of play, a restart while playing, 200 ms more, then
        // a pause and 50 ms to settle before the next.
        for (int run = 0; run < runs; ++run) {
            bench.start(2.0 + random.bounded(50.0), fromPause);
            runFor(400); // playing
            bench.start(2.0 + random.bounded(50.0), restart);
            runFor(200);
            bench.pauseAll();
            runFor(50);
        }
        // `measure` is a pointer, so the copied pair still reads the Measure itself.
        for (auto [name, measure] : {std::pair{"start from pause", &fromPause}, std::pair{"restart while playing", &restart}}) {
            print(QStringLiteral("N=%1 %2%3 (load average %4)").arg(count).arg(QString::fromLatin1(name))
                      .arg(measure->failures ? QStringLiteral(" (%1 failed)").arg(measure->failures) : QString())
                      .arg(loadAverage()));
            print(QStringLiteral("  request→prerolled  %1").arg(measure->prerolledMs.line(7)));
            print(QStringLiteral("  appsink spread     %1").arg(measure->appsinkSpreadMs.line(7)));
            print(QStringLiteral("  QVideoSink spread  %1").arg(measure->sinkSpreadMs.line(7)));
            print(QStringLiteral("  first frame − T    %1").arg(measure->offsetMs.line(7)));
        }
    }

    // One decode for any number of views: one player on 1 and on 3 sinks, against 3 players.
    {
        auto one = factory.create(file);
        std::vector<std::unique_ptr<MediaPlayer>> three;
        for (int i = 0; i < 3; ++i)
            three.push_back(factory.create(file));
        // Unlike waitReady, this does not check that the players became ready; the costs below are
        // measured either way.
        runUntil([&] {
            return one->status() != MediaPlayer::Status::unknown
                && std::all_of(three.begin(), three.end(),
                               [](const auto &p) { return p->status() != MediaPlayer::Status::unknown; });
        }, 30000);
        std::vector<std::unique_ptr<QVideoSink>> sinks;
        auto addSink = [&](MediaPlayer *player) {
            sinks.push_back(std::make_unique<QVideoSink>());
            player->frameHub()->addSink(sinks.back().get());
        };
        // Sinks accumulate on `one`: it plays with one sink first, then with three after the two
        // added below.
        addSink(one.get());
        const auto [cpu1, fps1] = playCost({one.get()}, 3000);
        addSink(one.get());
        addSink(one.get());
        const auto [cpu3, fps3] = playCost({one.get()}, 3000);
        std::vector<MediaPlayer *> threePlayers;
        for (auto &player : three) {
            addSink(player.get());
            threePlayers.push_back(player.get());
        }
        // Each of the three players has one sink, so this is three decodes against one decode for
        // three views.
        const auto [cpuP, fpsP] = playCost(threePlayers, 3000);
        print(QStringLiteral("one 1080p30 video: 1 sink %1% CPU, %2 decoded frames/s; 3 sinks %3% CPU, %4 frames/s;"
                             " 3 players %5% CPU, %6 frames/s")
                  .arg(cpu1, 0, 'f', 0).arg(fps1, 0, 'f', 1).arg(cpu3, 0, 'f', 0).arg(fps3, 0, 'f', 1)
                  .arg(cpuP, 0, 'f', 0).arg(fpsP, 0, 'f', 1));
    }
    return 0;
}
