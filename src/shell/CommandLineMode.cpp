/*
 * Picks a windowless mode by scanning a fixed priority list, not the argument order. With several
 * words present, the earliest in the list wins, so --version beats --selftest.
 */
#include "CommandLineMode.h"

#include <array>
#include <utility>

namespace CommandLineModes {

std::optional<CommandLineMode> pick(const QStringList &arguments)
{
    static const std::array<std::pair<const char *, CommandLineMode>, 4> order{{
        {"--version", CommandLineMode::version},
        {"--list-screens", CommandLineMode::listScreens},
        {"--midi-selftest", CommandLineMode::midiSelftest},
        {"--selftest", CommandLineMode::selftest},
    }};
    for (const auto &[word, mode] : order) {
        if (arguments.contains(QLatin1String(word)))
            return mode;
    }
    return std::nullopt;
}

} // namespace CommandLineModes
