// The built program's "--midi-selftest" mode: its lines and exit status, through the JACK test
// server and with no MIDI system at all.
#include "JackMidiCapture.h"
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

struct SelftestRun
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
};

SelftestRun runSelftest(const QProcessEnvironment &environment)
{
    MidiTestSupport::application();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VANTELO_PROGRAM), {QStringLiteral("--midi-selftest")});
    SelftestRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

TEST(MidiSelftestMode, HearsItsOwnNotesThroughJack)
{
    // Ports of other programs: one more source, one destination.
    JackMidiCapture lightingProgram("lighting-program");
    ASSERT_TRUE(lightingProgram.isOpen()) << "no JACK test server";
    ASSERT_TRUE(lightingProgram.addOutput("beacon"));
    ASSERT_TRUE(lightingProgram.addInput("lights"));

    // The mode's waits are fixed; a period lost to an overloaded machine drops a note, so a
    // failure must repeat before it counts.
    SelftestRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = runSelftest(QProcessEnvironment::systemEnvironment());
        if (run.exitCode == 0)
            break;
    }
    ASSERT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();

    QStringList lines = run.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << run.out.toStdString();
    // The server lists sources in the order their ports were made, which reuses freed slots.
    QStringList sources = lines.mid(0, 2);
    sources.sort();
    EXPECT_EQ(sources, (QStringList{"source: Vantelo", "source: beacon"}));
    EXPECT_EQ(lines.mid(2), (QStringList{R"(destinations: ["lights"])",
                                         R"(received: ["90 3C 7F", "90 44 7F"])", "MIDI OK", ""}));
}

TEST(MidiSelftestMode, FailsCleanlyWithoutAnyMidiSystem)
{
    if (QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
        GTEST_SKIP() << "this machine has an ALSA sequencer";

    const QString absent = QStringLiteral("vantelo-absent-%1").arg(getpid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"), absent);
    environment.remove(QStringLiteral("JACK_NO_START_SERVER"));

    const SelftestRun run = runSelftest(environment);
    ASSERT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    // Only the one line: the MIDI libraries' complaints go to standard error.
    EXPECT_EQ(run.out, QStringLiteral("FAIL: MIDI out not ready\n"));
    EXPECT_FALSE(JackMidiCapture("probe", absent.toStdString()).isOpen())
        << "a JACK server was started";
}

} // namespace
