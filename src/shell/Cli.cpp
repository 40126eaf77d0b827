#include "Cli.h"

#include "AppVersion.h"

#include <cstdio>

namespace CLI {

namespace {

void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int run(CommandLineMode mode, int argc, char **argv)
{
    (void)argc;
    (void)argv;
    switch (mode) {
    case CommandLineMode::version:
        printLine(QStringLiteral("Vantelo ") + AppVersion::string());
        return 0;
    case CommandLineMode::listScreens:
        return 0;
    case CommandLineMode::midiSelftest:
        printLine(QStringLiteral("FAIL: MIDI out not ready"));
        return 1;
    case CommandLineMode::selftest:
        return selftest();
    }
    return 0;
}

int selftest()
{
    printLine(QStringLiteral("FAIL not built yet"));
    return 1;
}

} // namespace CLI
