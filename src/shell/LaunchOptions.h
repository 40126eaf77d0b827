// The launch arguments of automated runs: preview windows instead of monitors, a fixed list of
// videos, a delayed start and a synchronisation report written to a file, after which the
// program quits. Reading the arguments is a pure function; applying them drives the engine.
#pragma once

#include "ScalingMode.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PlayerEngine;

namespace LaunchOptions {

// What the arguments ask for. Every argument counts at its first occurrence only; a missing or
// malformed value leaves its field empty.
struct Options {
    std::optional<int> previewCount;            // "--preview N", already kept within 1 to 6
    std::optional<QStringList> videos;          // "--videos PATH…", possibly an empty list
    std::optional<ScalingMode> scaling;         // "--scaling NAME"; used only with videos
    bool allScreens = false;                    // "--all-screens"; used only with videos
    bool play = false;                          // "--play"
    std::optional<QString> syncReportPath;      // "--sync-report PATH", taken literally

    friend bool operator==(const Options &, const Options &) = default;
};

// Reads the arguments that follow the program path. Arguments it does not know are ignored.
Options parse(const QStringList &arguments);

// The report file's text: the two reports around the seek, then "ALLDONE".
QString reportText(const QString &firstReport, const QString &secondReport);

// Writes the report atomically, replacing an existing file. On failure returns the reason.
std::optional<QString> writeReport(const QString &path, const QString &text);

// Runs `work` once on the main thread `milliseconds` from now.
using Scheduler = std::function<void(int milliseconds, std::function<void()> work)>;

// The immediate effects of the options now, the delayed steps through `later`; `quit` ends the
// run after the report.
void applyOptions(const Options &options, PlayerEngine &engine, const Scheduler &later,
                  const std::function<void()> &quit);

// Applies the process's arguments (the program path first, as QCoreApplication::arguments()
// gives them) right after the engine has started: the preview settings and the videos at once,
// playback 2 s later, the reports 8 s and 10 s later, then `quit`, which must take the
// application's normal quit path so that the open session is saved as on any quit.
void apply(const QStringList &arguments, PlayerEngine &engine,
           std::function<void()> quit = {});

} // namespace LaunchOptions
