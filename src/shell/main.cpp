// Process entry: the command-line modes first, before any GUI object exists.
#include "Cli.h"
#include "CommandLineMode.h"
#include "JsonSettingsStore.h"
#include "SettingsMigration.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

QStringList processArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments = processArguments(argc, argv);
    if (const auto mode = CommandLineModes::pick(arguments))
        return CLI::run(*mode, argc, argv);

    JsonSettingsStore settings;
    SettingsMigration::run(settings);

    std::fputs("Vantelo: the application window is not built yet; try --version or --selftest\n", stdout);
    return 0;
}
