// Installing a large signed update archive: the memory the process holds at its peak and the
// main thread's longest stall while the signature is checked and the archive unpacked, for the
// updater as it is (a worker, over a mapping of the file) and for the same steps done the
// simple way (the file read into memory and checked and unpacked on the main thread).
#include "BenchSupport.h"
#include "MediaBenchMain.h"
#include "MemorySettingsStore.h"
#include "ScriptedDialogs.h"
#include "SecureUnzip.h"
#include "UpdateChecker.h"
#include "UpdateSignature.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <thread>

using namespace BenchSupport;

namespace {

// A zip archive of one stored entry of `bytes` random bytes, written piece by piece.
bool makeArchive(const QString &path, qint64 bytes)
{
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_zip_set_compression_store(writer);
    bool ok = archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, "data");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, bytes);
    ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
    QByteArray piece(4 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qint64 written = 0; ok && written < bytes; written += piece.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
        const qsizetype size = qsizetype(std::min<qint64>(piece.size(), bytes - written));
        ok = archive_write_data(writer, piece.constData(), size_t(size)) == size;
    }
    archive_entry_free(entry);
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return process.exitCode() == 0 ? QString::fromLatin1(process.readAllStandardOutput()).trimmed() : QString();
}

// Samples the process's resident memory every 5 ms on a thread of its own, and its longest
// main-thread stall through a 1 ms timer's lateness.
class Watch {
public:
    Watch()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // resets the peak resident size
        m_sampler = std::thread([this] {
            while (!m_stop.load()) {
                m_anon = std::max(m_anon.load(), statusKb(QStringLiteral("self"), "RssAnon"));
                m_file = std::max(m_file.load(), statusKb(QStringLiteral("self"), "RssFile"));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const double late = m_since.nsecsElapsed() / 1e6 - 1;
            if (late > m_worst) {
                m_worst = late;
                m_worstAt = m_start.elapsed();
            }
            m_since.restart();
        });
        m_since.start();
        m_start.start();
        m_tick.start(1);
    }
    ~Watch() { stop(); }
    QString figures()
    {
        stop();
        return QStringLiteral("peak resident %1 MB (anonymous %2 MB, file pages %3 MB); main thread's longest stall %4 ms, ending %5 s in")
            .arg(statusKb(QStringLiteral("self"), "VmHWM") / 1024)
            .arg(m_anon.load() / 1024)
            .arg(m_file.load() / 1024)
            .arg(m_worst, 0, 'f', 1)
            .arg(double(m_worstAt) / 1000.0, 0, 'f', 2);
    }

private:
    void stop()
    {
        m_tick.stop();
        m_stop.store(true);
        if (m_sampler.joinable())
            m_sampler.join();
    }

    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_anon{0};
    std::atomic<qint64> m_file{0};
    std::thread m_sampler;
    QTimer m_tick;
    QElapsedTimer m_since;
    QElapsedTimer m_start;
    double m_worst = 0;
    qint64 m_worstAt = 0;
};

} // namespace

int benchmarkMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&arguments](const QString &name, const QString &fallback) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
    };
    const qint64 megabytes = option(QStringLiteral("--size-mb"), QStringLiteral("1536")).toLongLong();
    const QString base = option(QStringLiteral("--dir"), QStringLiteral(VANTELO_DEFAULT_BENCH_DIR));
    QDir().mkpath(base);
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("install-XXXXXX")));
    const QString archive = dir.filePath(QStringLiteral("update.zip"));
    const QString key = dir.filePath(QStringLiteral("release.pem"));

    print(QStringLiteral("making a signed %1 MB archive in %2 ...").arg(megabytes).arg(dir.path()));
    const QString publicKey = run(QStringLiteral(VANTELO_SIGN_UPDATE), {QStringLiteral("key"), key});
    if (!makeArchive(archive, megabytes * 1024 * 1024) || publicKey.isEmpty()) {
        print(QStringLiteral("FAIL: could not make the archive"));
        return 1;
    }
    const QString signature = run(QStringLiteral(VANTELO_SIGN_UPDATE), {QStringLiteral("sign"), key, archive});
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    UpdateChecker::Limits limits;
    limits.unpackedBytes = (megabytes + 64) * 1024 * 1024;

    // The machine's own stalls, for comparison: the main thread idle as long as the first pass.
    double firstPassSeconds = 0;
    for (int pass = 0; pass < 3; ++pass) {
        // The archive is in the page cache from signing it, as after a download.
        QElapsedTimer elapsed;
        QString verdict;
        QString figures;
        {
            Watch watch;
            elapsed.start();
            if (pass == 2) {
                runFor(int(firstPassSeconds * 1000));
                verdict = QStringLiteral("idle");
            } else if (pass == 0) {
                ScriptedDialogs dialogs;
                MemorySettingsStore settings;
                AppPlaces places;
                places.temp = temp;
                // A quit that is never agreed: the benchmark hands nothing over, should an
                // install ever get that far.
                UpdateChecker checker({&dialogs, &settings, places, 0, UpdateSignature(publicKey),
                                       [](const std::function<bool()> &) { return false; },
                                       [](const QUrl &) {}, limits});
                QSignalSpy handled(&checker, &UpdateChecker::installHandled);
                checker.install(archive, signature);
                runUntil([&handled] { return handled.count() > 0; }, 600000);
                figures = watch.figures();
                // The archive holds no application folder: refused after the whole unpack.
                verdict = dialogs.alerts.value(0).informativeText;
            } else {
                QFile file(archive);
                file.open(QIODevice::ReadOnly);
                const QByteArray bytes = file.readAll();
                const bool holds = UpdateSignature(publicKey).verify(bytes, signature);
                const QString folder = QDir(temp).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
                QDir().mkdir(folder);
                verdict = holds && SecureUnzip::extract(bytes, folder, {limits.unpackedBytes, limits.keepFreeBytes})
                    ? QStringLiteral("unpacked") : QStringLiteral("refused");
                runFor(5); // one more tick, for the stall to show
            }
            if (figures.isEmpty())
                figures = watch.figures();
        }
        if (pass == 0)
            firstPassSeconds = double(elapsed.elapsed()) / 1000.0;
        const QStringList names = {QStringLiteral("worker over a mapping  "), QStringLiteral("main thread over a copy"),
                                   QStringLiteral("nothing (the machine)  ")};
        print(QStringLiteral("%1: %2 s, %3 (%4); load %5")
                  .arg(names.at(pass))
                  .arg(double(elapsed.elapsed()) / 1000.0, 0, 'f', 2)
                  .arg(figures, verdict, loadAverage()));
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
    }
    return 0;
}
