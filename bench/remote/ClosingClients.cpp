/*
 * Puts closing-connection HTTP load on a loopback port and sums it up in a ClosingLoad. run() uses
 * wrk when it is found on PATH and parses its text report with regular expressions. Otherwise one
 * thread per connection sends requests with "Connection: close" until a shared stop flag is set,
 * and their per-thread latencies and failures are merged after the join. line() formats either
 * result, or the failure reason.
 */
#include "ClosingClients.h"

#include "BenchSupport.h"
#include "RawHttp.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <thread>

namespace ClosingClients {

namespace {

// wrk's durations: "510.00us", "9.48ms", "1.12s", "2.00m".
double milliseconds(const QString &value, const QString &unit)
{
    // "ms" and any unit not listed fall through unchanged. For example, ("1.12", "s") gives 1120
    // and ("510.00", "us") gives 0.51.
    const double number = value.toDouble();
    if (unit == QLatin1String("us"))
        return number / 1000.0;
    if (unit == QLatin1String("s"))
        return number * 1000.0;
    if (unit == QLatin1String("m"))
        return number * 60'000.0;
    return number;
}

ClosingLoad withWrk(const QString &wrk, quint16 port, const QByteArray &target, int connections, double seconds)
{
    ClosingLoad load;
    load.tool = QStringLiteral("wrk");
    QProcess process;
    // Half the cores, kept between 1 and the connection count. For example, 8 cores and 2
    // connections give 2 threads.
    const int threads = std::clamp(QThread::idealThreadCount() / 2, 1, connections);
    // The duration is rounded to whole seconds, at least 1: 0.4 gives 1 and 2.6 gives 3.
    process.start(wrk, {QStringLiteral("-t%1").arg(threads), QStringLiteral("-c%1").arg(connections),
                        QStringLiteral("-d%1s").arg(std::max(1, int(seconds + 0.5))), QStringLiteral("--latency"),
                        QStringLiteral("-H"), QStringLiteral("Connection: close"),
                        QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(target))});
    // The run is allowed its own length plus 60 s. A timeout or a nonzero exit kills the process
    // and keeps its stderr as the reason.
    if (!process.waitForFinished(int(seconds * 1000) + 60'000) || process.exitCode() != 0) {
        process.kill();
        load.failure = QStringLiteral("wrk failed: ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return load;
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const auto capture = [&](const QString &pattern) { return QRegularExpression(pattern).match(out); };
    // Captures a number and its unit. The \b requires the unit to end there, so "9.48ms" is read
    // as ms, not m.
    const QString duration = QStringLiteral("([0-9.]+)(us|ms|s|m)\\b");
    const auto p50 = capture(QStringLiteral("\\n\\s*50%\\s+") + duration);
    const auto p99 = capture(QStringLiteral("\\n\\s*99%\\s+") + duration);
    // wrk's Latency row lists average, deviation and maximum. Skipping two fields takes the third
    // as the maximum.
    const auto max = capture(QStringLiteral("Latency\\s+\\S+\\s+\\S+\\s+") + duration);
    const auto rate = capture(QStringLiteral("Requests/sec:\\s+([0-9.]+)"));
    const auto count = capture(QStringLiteral("(\\d+) requests in"));
    // All five figures are required; if any is missing, the raw output becomes the failure text.
    if (!p50.hasMatch() || !p99.hasMatch() || !max.hasMatch() || !rate.hasMatch() || !count.hasMatch()) {
        load.failure = QStringLiteral("wrk's output not understood:\n") + out;
        return load;
    }
    load.p50Ms = milliseconds(p50.captured(1), p50.captured(2));
    load.p99Ms = milliseconds(p99.captured(1), p99.captured(2));
    load.maxMs = milliseconds(max.captured(1), max.captured(2));
    load.requestsPerSecond = rate.captured(1).toDouble();
    load.requests = count.captured(1).toLong();
    // wrk prints this line only when errors occurred, so a missing line means no errors. Its four
    // counts are all added to failures.
    const auto errors = capture(QStringLiteral("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)"));
    if (errors.hasMatch()) {
        for (int i = 1; i <= 4; ++i)
            load.failures += errors.captured(i).toLong();
    }
    const auto other = capture(QStringLiteral("Non-2xx or 3xx responses: (\\d+)"));
    if (other.hasMatch())
        load.failures += other.captured(1).toLong();
    return load;
}

// Each thread writes only its own slot in latency and failures, so no locking is needed. The slots
// are read only after every thread has joined.
ClosingLoad withOwnClients(quint16 port, const QByteArray &target, int connections, double seconds)
{
    ClosingLoad load;
    load.tool = QStringLiteral("own clients");
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::atomic<bool> stop = false;
    std::vector<BenchSupport::Stats> latency(static_cast<size_t>(connections));
    std::vector<long> failures(static_cast<size_t>(connections), 0);
    std::vector<std::thread> clients;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < connections; ++i) {
        clients.emplace_back([&, i] {
            while (!stop) {
                QElapsedTimer one;
                one.start();
                const RawHttp::Reply reply = RawHttp::exchange(port, request, 0, 5000);
                // A reset, a timeout or a status line other than 200 counts as a failure, and that
                // attempt's latency is not recorded.
                if (reply.reset || reply.timedOut || !reply.bytes.startsWith("HTTP/1.1 200"))
                    ++failures[size_t(i)];
                else
                    latency[size_t(i)].add(double(one.nsecsElapsed()) / 1e6);
            }
        });
    }
    // Exchanges still in flight when stop is set run to completion (up to their 5 s limit), so the
    // elapsed time is measured after the joins.
    QThread::msleep(ulong(seconds * 1000));
    stop = true;
    for (std::thread &client : clients)
        client.join();
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    BenchSupport::Stats all;
    for (size_t i = 0; i < latency.size(); ++i) {
        all.values.insert(all.values.end(), latency[i].values.begin(), latency[i].values.end());
        load.failures += failures[i];
    }
    // Only successful requests count, so requestsPerSecond is the rate of successes.
    load.requests = long(all.values.size());
    load.requestsPerSecond = double(load.requests) / elapsed;
    load.p50Ms = all.at(0.5);
    load.p99Ms = all.at(0.99);
    load.maxMs = all.at(1);
    return load;
}

} // namespace

// The tool is chosen by whether wrk is found on PATH, so results from different machines may come
// from different tools.
ClosingLoad run(quint16 port, const QByteArray &target, int connections, double seconds)
{
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    return wrk.isEmpty() ? withOwnClients(port, target, connections, seconds)
                         : withWrk(wrk, port, target, connections, seconds);
}

QString line(const ClosingLoad &load)
{
    if (!load.failure.isEmpty())
        return QStringLiteral("FAIL: ") + load.failure;
    return QStringLiteral("%1 requests  %2/s  p50 %3  p99 %4  max %5 ms  failures %6  (%7)")
        .arg(load.requests).arg(load.requestsPerSecond, 0, 'f', 0).arg(load.p50Ms, 0, 'f', 3).arg(load.p99Ms, 0, 'f', 3)
        .arg(load.maxMs, 0, 'f', 3).arg(load.failures).arg(load.tool);
}

} // namespace ClosingClients
