// Process entry: the command-line modes first, before any GUI object exists; otherwise the
// one-time copy of the old settings and the application.
#include "Cli.h"
#include "CommandLineMode.h"
#include "GuiPlatform.h"
#include "JsonSettingsStore.h"
#include "MediaRuntime.h"
#include "QuitSignals.h"
#include "SettingsMigration.h"
#include "VanteloApp.h"

#include <QStringList>

#include <cstdio>
#include <memory>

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

    // From here on a quit signal takes the saving quit path, however early it comes.
    QuitSignals::catchEarly();

    auto settings = std::make_unique<JsonSettingsStore>();
    SettingsMigration::run(*settings);

    // Qt would abort without a word when its platform finds no display.
    if (!GuiPlatform::prepare()) {
        std::fputs("Vantelo needs a display: set DISPLAY to a running X server "
                   "(for example a virtual one started with Xvfb)\n", stderr);
        return 1;
    }
    const int exitCode = VanteloApp::run(argc, argv, arguments, std::move(settings));
    // The engine and its players are gone by now; the pipelines they let go stop before the
    // statics they may still use are destroyed.
    MediaRuntime::shutdown();
    return exitCode;
}
