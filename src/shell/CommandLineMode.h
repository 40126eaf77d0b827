// The command-line modes that run without any window, decided before any GUI object exists.
#pragma once

#include <QStringList>

#include <optional>

enum class CommandLineMode { version, listScreens, midiSelftest, selftest };

namespace CommandLineModes {

// The first mode of the fixed order whose word stands anywhere in the arguments as a whole
// argument (the program path included); nothing when none does.
std::optional<CommandLineMode> pick(const QStringList &arguments);

} // namespace CommandLineModes
