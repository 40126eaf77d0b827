// Reading the launch arguments of automated runs: a pure function of the argument list that
// links with the show model alone, so that it can be tested and fuzzed without the engine.
#pragma once

#include "ScalingMode.h"

#include <QString>
#include <QStringList>

#include <optional>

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

} // namespace LaunchOptions
