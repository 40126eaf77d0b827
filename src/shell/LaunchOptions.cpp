#include "LaunchOptions.h"

#include "PlayerEngine.h"
#include "VideoTrack.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace LaunchOptions {

namespace {

constexpr int playDelayMs = 2000;
constexpr int firstReportDelayMs = 8000;
constexpr int secondReportDelayMs = 2000; // after the first report and its seek
constexpr double reportSeekSeconds = 12;

void scheduleOnMainThread(int milliseconds, std::function<void()> work)
{
    // Precise: a coarse timer may be 5 % late, which at 8 s is 0.4 s.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(), std::move(work));
}

} // namespace

QString reportText(const QString &firstReport, const QString &secondReport)
{
    return QStringList{firstReport, QStringLiteral("after seek to 12 (+2s):"), secondReport,
                       QStringLiteral("ALLDONE")}
        .join(QLatin1Char('\n'));
}

std::optional<QString> writeReport(const QString &path, const QString &text)
{
    if (const Status written = WholeFile::write(path, text.toUtf8()); !written)
        return written.error();
    return std::nullopt;
}

void applyOptions(const Options &options, PlayerEngine &engine, const Scheduler &later,
                  const std::function<void()> &quit)
{
    if (options.previewCount) {
        engine.setPreviewCount(*options.previewCount);
        engine.setPreviewMode(true);
        // The reopened session's videos now stand on the preview windows, not on monitors.
        engine.retellOpened();
    }

    if (options.videos) {
        engine.clearForTest();
        QList<QUrl> urls;
        for (const QString &path : *options.videos)
            urls.append(QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)));
        engine.addVideos(urls);

        if (options.scaling) {
            // A track's scaling reaches its main window and every extra window at once.
            for (VideoTrack *track : engine.tracks())
                track->setScaling(*options.scaling);
        }
        if (options.allScreens && !engine.tracks().isEmpty())
            engine.showOnAllScreens(engine.tracks().first());
    }

    // The delayed steps hold the engine weakly: a run torn down early does nothing more.
    const QPointer<PlayerEngine> weakEngine(&engine);
    if (options.play) {
        later(playDelayMs, [weakEngine] {
            if (weakEngine)
                weakEngine->play();
        });
    }

    if (options.syncReportPath) {
        const QString path = *options.syncReportPath;
        later(firstReportDelayMs, [weakEngine, path, later, quit] {
            if (!weakEngine)
                return;
            const QString firstReport = weakEngine->syncReport();
            weakEngine->seekTo(reportSeekSeconds);
            later(secondReportDelayMs, [weakEngine, path, firstReport, quit] {
                if (!weakEngine)
                    return;
                const QString secondReport = weakEngine->syncReport();
                weakEngine->pause();
                // The run still ends when the file cannot be written; whoever reads the
                // report learns why it is missing.
                if (const std::optional<QString> failure = writeReport(path, reportText(firstReport, secondReport)))
                    std::fprintf(stderr, "Vantelo: couldn’t write the synchronisation report to %s: %s\n",
                                 qUtf8Printable(path), qUtf8Printable(*failure));
                if (quit)
                    quit();
            });
        });
    }
}

void startWith(const QStringList &arguments, PlayerEngine &engine, std::function<void()> quit, Scheduler later)
{
    if (arguments.size() > 1) {
        if (const std::optional<int> count = parse(arguments.mid(1)).previewCount) {
            engine.setPreviewCount(*count);
            engine.setPreviewMode(true);
        }
    }
    engine.start();
    apply(arguments, engine, std::move(quit), std::move(later)); // its preview step finds them in place
}

void apply(const QStringList &arguments, PlayerEngine &engine, std::function<void()> quit, Scheduler later)
{
    if (arguments.size() <= 1)
        return;
    if (!quit)
        quit = [] { QCoreApplication::quit(); };
    applyOptions(parse(arguments.mid(1)), engine, later ? later : Scheduler(scheduleOnMainThread), quit);
}

} // namespace LaunchOptions
