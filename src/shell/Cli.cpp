/*
 * Carries out the windowless command-line modes. run dispatches on a mode chosen beforehand and
 * returns the process exit code. selftest saves one fixed session through a store in a new
 * temporary folder, loads it back, compares it and deletes it, printing OK or one FAIL line.
 */
#include "Cli.h"

#include "AppVersion.h"
#include "MIDISelfTest.h"
#include "Session.h"
#include "SessionStore.h"

#include <QDir>
#include <QUuid>

#include <cstdio>

namespace CLI {

namespace {

void printLine(const QString &line)
{
    // Flushed after each line so that the output reaches a pipe even when the process exits right
    // after.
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
        listScreens();
        return 0;
    case CommandLineMode::midiSelftest:
        return MIDISelfTest::run();
    case CommandLineMode::selftest:
        return selftest();
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

int selftest()
{
    QString temporary = QDir::tempPath(); // empty when TMPDIR names no existing folder
    if (temporary.isEmpty())
        temporary = QStringLiteral("/tmp");
    // The random UUID gives each run a folder of its own, so repeated or parallel runs never share
    // saved sessions.
    const QString folder = QDir(temporary).filePath(
        QStringLiteral("hlv-selftest-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const SessionStore store(folder);

    const ScreenKey screen{1, QStringLiteral("Test"), 1920, 1080, 0};
    const Assignment assignment{screen, QStringLiteral("/tmp/x.mp4"), 1.0f, false, std::nullopt,
                                std::nullopt};
    const Session session(QStringLiteral("Selftest"), {assignment}, false, std::nullopt,
                          std::nullopt, std::nullopt);

    // One line whatever the error text holds.
    const auto fail = [](const QString &error) {
        printLine(QStringLiteral("FAIL ") + error.simplified());
        return 1;
    };
    if (const Status saved = store.save(session); !saved)
        return fail(saved.error());
    const Result<Session> loaded = store.load(QStringLiteral("Selftest"));
    if (!loaded)
        return fail(loaded.error());
    // The whole loaded session is compared for equality, so any field lost between saving and
    // loading shows as a roundtrip failure.
    if (!(*loaded == session)) {
        printLine(QStringLiteral("FAIL roundtrip"));
        return 1;
    }
    if (const Status deleted = store.deleteSession(QStringLiteral("Selftest")); !deleted)
        return fail(deleted.error());
    printLine(QStringLiteral("OK"));
    return 0;
}

} // namespace CLI
