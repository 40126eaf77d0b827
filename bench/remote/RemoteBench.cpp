// The phone remote under load on 127.0.0.1: N pollers asking for /api/state as fast as the
// server answers, M pollers scrubbing through /api/frame, first alone, then with 200 idle open
// connections that never send a byte. Requests per second and latency (connect to the last
// byte), and the main thread's stalls against a 1 ms timer meanwhile: every state document is
// built there. Next, a flood: thousands of connections attempted as fast as one client can and
// kept open without a byte, while a phone asks for the page every 20 ms; the page's latency and
// the descriptors the server holds. Then the program itself playing a show under closing clients
// (wrk when installed), as a phone's polls meet it in a show.
//
//   build/bench/bin/remote [--seconds 3] [--pollers 4] [--scrubbers 1] [--idle 200] [--flood 20000] [--phone-pause-ms 0]
//                          [--show-seconds 10] [--connections 4] [--program FILE] [--clips DIR]
#include "BenchSupport.h"
#include "ClosingClients.h"
#include "EngineFixture.h"
#include "MediaBenchMain.h"
#include "PlayingShow.h"
#include "RawHttp.h"
#include "RemoteServer.h"
#include "RemoteDocuments.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using BenchSupport::loadAverage;
using BenchSupport::print;
using BenchSupport::Stats;

// No poller sends more than this many requests in one phase, whatever the speed.
constexpr int maxRequestsPerPoller = 200'000;

// One request on a connection of its own, as the page makes it; milliseconds from connecting
// to the server's close, or a negative number when it failed or did not answer 200.
double timedRequest(quint16 port, const QByteArray &request)
{
    QElapsedTimer clock;
    clock.start();
    const RawHttp::Reply reply = RawHttp::exchange(port, request, 0, 5000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return !reply.reset && !reply.timedOut && reply.bytes.startsWith("HTTP/1.1 200") ? ms : -1;
}

struct Poller {
    QByteArray (*request)(QRandomGenerator &random) = nullptr;
    int pauseMs = 0; // between requests
    Stats latencyMs;
    int failures = 0;
};

struct PhaseResult {
    double seconds = 0;
    Stats state;
    Stats frames;
    int stateFailures = 0;
    int frameFailures = 0;
    Stats stallsMs;
};

QByteArray stateRequest(QRandomGenerator &)
{
    return "GET /api/state?code=1234 HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nAccept: */*\r\n\r\n";
}

QByteArray frameRequest(QRandomGenerator &random)
{
    const double t = random.bounded(590) / 10.0;
    return "GET /api/frame?code=1234&t=" + QByteArray::number(t, 'f', 1) + " HTTP/1.1\r\nHost: 127.0.0.1:8090\r\n\r\n";
}

PhaseResult runPhase(quint16 port, int pollers, int scrubbers, double seconds)
{
    std::atomic<bool> stop = false;
    QList<Poller> load;
    for (int i = 0; i < pollers; ++i)
        load.append(Poller{stateRequest, 0, {}, 0});
    for (int i = 0; i < scrubbers; ++i)
        load.append(Poller{frameRequest, 250, {}, 0}); // the page asks at most every 250 ms
    std::atomic<int> running = int(load.size());

    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < load.size(); ++i) {
        threads.emplace_back([&, i] {
            Poller &poller = load[i];
            QRandomGenerator random(quint32(i + 1));
            for (int n = 0; n < maxRequestsPerPoller && !stop; ++n) {
                const double ms = timedRequest(port, poller.request(random));
                if (ms < 0)
                    ++poller.failures;
                else
                    poller.latencyMs.add(ms);
                if (poller.pauseMs > 0)
                    QThread::msleep(poller.pauseMs);
            }
            --running;
        });
    }

    // The main thread runs its event loop (it serves every state request) with a 1 ms probe.
    PhaseResult result;
    QElapsedTimer sinceLast;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (sinceLast.isValid())
            result.stallsMs.add(std::max(0.0, double(sinceLast.nsecsElapsed()) / 1e6 - 1.0));
        sinceLast.restart();
    });
    probe.start(1);
    QElapsedTimer phase;
    phase.start();
    QTimer::singleShot(int(seconds * 1000), [&] { stop = true; });
    BenchSupport::runUntil([&] { return running == 0; }, int(seconds * 1000) + 30'000);
    stop = true;
    probe.stop();
    for (std::thread &thread : threads)
        thread.join();
    result.seconds = double(phase.nsecsElapsed()) / 1e9;

    for (qsizetype i = 0; i < load.size(); ++i) {
        const bool state = i < pollers;
        for (const double ms : load[i].latencyMs.values)
            (state ? result.state : result.frames).add(ms);
        (state ? result.stateFailures : result.frameFailures) += load[i].failures;
    }
    return result;
}

QString figures(const char *what, const Stats &latency, int failures, double seconds)
{
    return QStringLiteral("  %1 %2 requests  %3/s  p50 %4  p99 %5  max %6 ms  failures %7")
        .arg(QLatin1String(what), -6).arg(latency.values.size(), 7).arg(double(latency.values.size()) / seconds, 8, 'f', 0)
        .arg(latency.at(0.5), 7, 'f', 3).arg(latency.at(0.99), 7, 'f', 3).arg(latency.at(1), 8, 'f', 3).arg(failures);
}

void report(const QString &title, const PhaseResult &result)
{
    print(title);
    print(figures("state", result.state, result.stateFailures, result.seconds));
    if (!result.frames.values.empty())
        print(figures("frame", result.frames, result.frameFailures, result.seconds));
    print(QStringLiteral("  main-thread stall (%1 samples): p50 %2  p99 %3  max %4 ms")
              .arg(result.stallsMs.values.size()).arg(result.stallsMs.at(0.5), 0, 'f', 3)
              .arg(result.stallsMs.at(0.99), 0, 'f', 3).arg(result.stallsMs.at(1), 0, 'f', 3));
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

struct FloodResult {
    int attempted = 0;
    int held = 0; // connections the client still holds open
    Stats pageMs;
    // How the page's failures ended: no connection, reset, closed without a byte, no end within
    // 5 s, an answer other than 200.
    int pageRefused = 0;
    int pageReset = 0;
    int pageUnanswered = 0;
    int pageTimedOut = 0;
    int pageOtherStatus = 0;
    int pageFailures() const { return pageRefused + pageReset + pageUnanswered + pageTimedOut + pageOtherStatus; }
    int mostServerDescriptors = 0;
};

// `count` silent connections from one thread, kept open, while another asks for the page.
FloodResult runFlood(quint16 port, int count, int phonePauseMs)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    FloodResult result;
    const int before = openDescriptors();
    std::atomic<int> held = 0;
    std::atomic<bool> flooding = true;
    std::vector<int> idle;
    idle.reserve(size_t(count));
    std::thread flood([&] {
        for (int i = 0; i < count; ++i) {
            const int fd = RawHttp::connectLoopback(port, 2000);
            if (fd >= 0) {
                idle.push_back(fd);
                ++held;
            }
        }
        flooding = false;
    });
    std::thread phone([&] {
        while (flooding) {
            QElapsedTimer clock;
            clock.start();
            const int fd = RawHttp::connectLoopback(port, 5000);
            if (fd < 0) {
                ++result.pageRefused;
                QThread::msleep(20);
                continue;
            }
            if (phonePauseMs > 0) // a phone whose request comes a moment after its connection
                QThread::msleep(ulong(phonePauseMs));
            const RawHttp::Reply reply = RawHttp::exchangeOn(fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1:8090\r\n\r\n");
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (reply.timedOut)
                ++result.pageTimedOut;
            else if (reply.reset)
                ++result.pageReset;
            else if (reply.bytes.isEmpty())
                ++result.pageUnanswered;
            else if (!reply.bytes.startsWith("HTTP/1.1 200"))
                ++result.pageOtherStatus;
            else
                result.pageMs.add(ms);
            QThread::msleep(20);
        }
    });
    while (flooding) {
        result.mostServerDescriptors = std::max(result.mostServerDescriptors, openDescriptors() - before - held);
        BenchSupport::runFor(50);
    }
    flood.join();
    phone.join();
    BenchSupport::runFor(500); // the server takes what is left in its backlog
    result.mostServerDescriptors = std::max(result.mostServerDescriptors, openDescriptors() - before - held);
    result.attempted = count;
    result.held = held;
    for (const int fd : idle)
        ::close(fd);
    return result;
}

} // namespace

int benchmarkMain(int argc, char **argv)
{
    BenchSupport::useHeadlessQt();
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of load per phase."), QStringLiteral("s"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("pollers"), QStringLiteral("Concurrent state pollers."), QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("scrubbers"), QStringLiteral("Concurrent frame pollers."), QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("idle"), QStringLiteral("Idle open connections."), QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("flood"), QStringLiteral("Silent connections attempted in the flood."), QStringLiteral("n"),
                      QStringLiteral("20000")});
    parser.addOption({QStringLiteral("phone-pause-ms"),
                      QStringLiteral("In the flood, the phone's pause between connecting and sending its request."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("show-seconds"), QStringLiteral("Seconds of load on the program playing a show (0: none)."),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("connections"), QStringLiteral("Closing clients on the program playing a show."),
                      QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("program"), QStringLiteral("The program to measure playing a show."), QStringLiteral("file"),
                      QStringLiteral(VANTELO_PROGRAM)});
    parser.addOption({QStringLiteral("clips"), QStringLiteral("Folder of the benchmark clip."), QStringLiteral("dir"),
                      QStringLiteral(VANTELO_DEFAULT_CLIPS_DIR)});
    parser.process(app);
    const double seconds = std::clamp(parser.value(QStringLiteral("seconds")).toDouble(), 0.5, 60.0);
    const int pollers = std::clamp(parser.value(QStringLiteral("pollers")).toInt(), 1, 64);
    const int scrubbers = std::clamp(parser.value(QStringLiteral("scrubbers")).toInt(), 0, 8);
    const int idleCount = std::clamp(parser.value(QStringLiteral("idle")).toInt(), 0, 1000);
    const int floodCount = std::clamp(parser.value(QStringLiteral("flood")).toInt(), 0, 25000);
    const int phonePauseMs = std::clamp(parser.value(QStringLiteral("phone-pause-ms")).toInt(), 0, 5000);
    const double showSeconds = std::clamp(parser.value(QStringLiteral("show-seconds")).toDouble(), 0.0, 120.0);
    const int connections = std::clamp(parser.value(QStringLiteral("connections")).toInt(), 1, 64);

    const QString clip = BenchSupport::benchClip(parser.value(QStringLiteral("clips")), QStringLiteral(VANTELO_MAKE_CLIPS));
    if (clip.isEmpty())
        return 1;

    // A show as a phone sees it: two monitors, a dozen cues on named lights, the clip to scrub.
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    engine.appendTrack(new VideoTrack(QUrl::fromLocalFile(clip), fixture.players, &engine));
    engine.setDuration(60);
    QList<LightCue> cues;
    for (int i = 0; i < 12; ++i)
        cues.append(LightCue{QUuid::createUuid(), 4.0 * i, 1 + i % 4});
    engine.setCues(cues);
    engine.setLightButtonName(1, QStringLiteral("Strobe ON"));
    engine.setLightButtonName(2, QStringLiteral("Strobe OFF"));
    engine.setLightNote(2, 60);
    engine.setLightButtonName(3, QStringLiteral("Haze"));

    // What each state request costs the main thread, before any hop.
    QElapsedTimer building;
    building.start();
    constexpr int builds = 2000;
    for (int i = 0; i < builds; ++i)
        RemoteDocuments::state(&engine);
    const double buildMicroseconds = double(building.nsecsElapsed()) / builds / 1000.0;
    RemoteServer server(QHostAddress::LocalHost, 0);
    server.start(&engine, QStringLiteral("1234"));
    const quint16 port = server.listeningPort();
    if (port == 0) {
        print(QStringLiteral("FAIL: the server did not listen: %1").arg(engine.message()));
        return 1;
    }
    print(QStringLiteral("remote server on 127.0.0.1:%1, %2 s per phase, %3 state pollers, %4 frame pollers, "
                         "%5 processors, load average %6")
              .arg(port).arg(seconds).arg(pollers).arg(scrubbers).arg(QThread::idealThreadCount()).arg(loadAverage()));
    print(QStringLiteral("state document (%1 bytes) built on the main thread in %2 µs")
              .arg(RemoteDocuments::state(&engine).size()).arg(buildMicroseconds, 0, 'f', 1));

    // Warm up: the first frame opens the decoder.
    timedRequest(port, frameRequest(*QRandomGenerator::global()));
    BenchSupport::runFor(50);

    const PhaseResult alone = runPhase(port, pollers, scrubbers, seconds);
    report(QStringLiteral("without idle connections:"), alone);

    QList<int> idle;
    for (int i = 0; i < idleCount; ++i) {
        const int fd = RawHttp::connectLoopback(port);
        if (fd >= 0)
            idle.append(fd);
    }
    BenchSupport::runFor(100); // let the server accept them all
    const PhaseResult crowded = runPhase(port, pollers, scrubbers, seconds);
    report(QStringLiteral("with %1 idle open connections:").arg(idle.size()), crowded);
    for (const int fd : idle)
        ::close(fd);

    const double rate = double(crowded.state.values.size()) / crowded.seconds;
    const bool met = rate >= 5000 && crowded.state.at(0.99) <= 10 && crowded.stallsMs.at(0.99) <= 8
        && alone.state.at(0.99) <= 10 && crowded.stateFailures == 0;
    print(QStringLiteral("goals (≥ 5,000 state requests/s, p99 ≤ 10 ms with and without idle connections, "
                         "main-thread stall p99 ≤ 8 ms, no failures): %1")
              .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met")));

    if (floodCount > 0) {
        print(QStringLiteral("flood of %1 silent connections, load average %2").arg(floodCount).arg(loadAverage()));
        const FloodResult flood = runFlood(port, floodCount, phonePauseMs);
        print(QStringLiteral("  held open by the client at the end: %1; most descriptors held by the server: %2")
                  .arg(flood.held).arg(flood.mostServerDescriptors));
        print(QStringLiteral("  page meanwhile: %1 answered  p50 %2  p99 %3  max %4 ms  failures %5 (no connection %6, "
                             "reset %7, closed unanswered %8, timed out %9, other status %10)")
                  .arg(flood.pageMs.values.size()).arg(flood.pageMs.at(0.5), 0, 'f', 3).arg(flood.pageMs.at(0.99), 0, 'f', 3)
                  .arg(flood.pageMs.at(1), 0, 'f', 3).arg(flood.pageFailures()).arg(flood.pageRefused).arg(flood.pageReset)
                  .arg(flood.pageUnanswered).arg(flood.pageTimedOut).arg(flood.pageOtherStatus));
        const bool floodMet = flood.pageFailures() == 0 && flood.pageMs.at(1) <= 100;
        print(QStringLiteral("goal (the page answered within 100 ms throughout the flood): %1")
                  .arg(floodMet ? QStringLiteral("met") : QStringLiteral("NOT met")));
    }
    if (showSeconds > 0) {
        if (const auto state = PlayingShow::measure(parser.value(QStringLiteral("program")), clip, connections, showSeconds)) {
            const bool showMet = state->p99Ms <= 10 && state->requestsPerSecond >= 5000 && state->failures == 0;
            print(QStringLiteral("goal (the state while a show plays: ≥ 5,000 requests/s, p99 ≤ 10 ms, no failures): %1")
                      .arg(showMet ? QStringLiteral("met") : QStringLiteral("NOT met")));
        }
    }
    print(QStringLiteral("load average after: %1").arg(loadAverage()));
    return 0;
}
