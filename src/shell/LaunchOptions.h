// The launch arguments of automated runs: preview windows instead of monitors, a fixed list of
// videos, a delayed start and a synchronisation report written to a file, after which the
// program quits. Reading them is LaunchArguments.h; applying them drives the engine.
#pragma once

#include "LaunchArguments.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PlayerEngine;

namespace LaunchOptions {

// The report file's text: the two reports around the seek, then "ALLDONE".
QString reportText(const QString &firstReport, const QString &secondReport);

// Writes the report whole, replacing an existing file; on failure the earlier file stays and
// the reason is returned.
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
// application's normal quit path so that the open session is saved as on any quit. `later`
// schedules the delayed steps (a timer on the main thread when empty).
void apply(const QStringList &arguments, PlayerEngine &engine,
           std::function<void()> quit = {}, Scheduler later = {});

// The launch's start of the engine with the arguments around it: preview windows asked for take
// the monitors' places before the start, so that the session it reopens opens onto them (its
// word in the status line, the phone's first answers and the cards say where its videos stand
// from the first moment); then the start, then apply().
void startWith(const QStringList &arguments, PlayerEngine &engine,
               std::function<void()> quit = {}, Scheduler later = {});

} // namespace LaunchOptions
