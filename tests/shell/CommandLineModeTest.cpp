/*
 * Table-driven tests of CommandLineModes::pick, which turns the process's argument list into a
 * mode, or into no mode at all. The cases pin down the matching rules. An argument counts only if
 * it equals a mode word exactly: same case, no suffix, no extra whitespace. When several mode
 * words appear, the winner is fixed by the mode order, not by where the words sit on the line. The
 * program path at index 0 is searched like any other argument. PrintTo lets a failing case show
 * its arguments.
 */
#include "CommandLineMode.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of the table; an empty `mode` means pick must find no mode word anywhere in `arguments`.
struct ModeCase {
    QStringList arguments; // the program path first, as the process receives them
    std::optional<CommandLineMode> mode;
};

// Found by gtest through argument-dependent lookup in this namespace. Each argument is bracketed
// so a trailing space, as in "--selftest ", shows in a failure message.
void PrintTo(const ModeCase &c, std::ostream *out)
{
    for (const QString &argument : c.arguments)
        *out << '[' << argument.toStdString() << ']';
}

class CommandLineModeTest : public ::testing::TestWithParam<ModeCase> {};

const QString program = QStringLiteral("/usr/bin/vantelo");

} // namespace

TEST_P(CommandLineModeTest, PicksTheFirstModeOfTheFixedOrder)
{
    // Compares two optionals, so a found mode where none is expected fails too. For example,
    // {program, "--preview", "2", "--selftest"} must give selftest, because neither "--preview"
    // nor "2" is a mode word.
    EXPECT_EQ(CommandLineModes::pick(GetParam().arguments), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineModeTest,
    ::testing::Values(
        ModeCase{{program}, std::nullopt},
        ModeCase{{program, QStringLiteral("--version")}, CommandLineMode::version},
        ModeCase{{program, QStringLiteral("--list-screens")}, CommandLineMode::listScreens},
        ModeCase{{program, QStringLiteral("--midi-selftest")}, CommandLineMode::midiSelftest},
        ModeCase{{program, QStringLiteral("--selftest")}, CommandLineMode::selftest},
        // Order of the table, not of the command line.
        ModeCase{{program, QStringLiteral("--selftest"), QStringLiteral("--version")},
                 CommandLineMode::version},
        ModeCase{{program, QStringLiteral("--version"), QStringLiteral("--selftest")},
                 CommandLineMode::version},
        ModeCase{{program, QStringLiteral("--midi-selftest"), QStringLiteral("--list-screens")},
                 CommandLineMode::listScreens},
        ModeCase{{program, QStringLiteral("--selftest"), QStringLiteral("--midi-selftest")},
                 CommandLineMode::midiSelftest},
        ModeCase{{program, QStringLiteral("--preview"), QStringLiteral("2"),
                  QStringLiteral("--selftest")},
                 CommandLineMode::selftest},
        // Whole arguments only.
        ModeCase{{program, QStringLiteral("--version=1")}, std::nullopt},
        ModeCase{{program, QStringLiteral("-version")}, std::nullopt},
        ModeCase{{program, QStringLiteral("--Version")}, std::nullopt},
        ModeCase{{program, QStringLiteral("--selftest ")}, std::nullopt},
        ModeCase{{program, QStringLiteral("--videos"), QStringLiteral("a.mov,--version")},
                 std::nullopt},
        ModeCase{{program, QStringLiteral("-version"), QStringLiteral("--selftest")},
                 CommandLineMode::selftest},
        // The program path is searched too.
        ModeCase{{QStringLiteral("--version")}, CommandLineMode::version}));
