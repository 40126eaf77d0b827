// Runs the built program in its command-line modes, as a user or a script would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The defaults, exit code -1 and empty output, are what runProgram returns on a timeout or a
// crash. Any check expecting exit code 0 or 1 therefore fails.
struct Outcome {
    int exitCode = -1;
    QByteArray output;
};

// Leaving `temporaryFolder` null passes the inherited environment unchanged. Otherwise TMPDIR
// points the child's temporary files into that folder, so a test can inspect what the run left
// there.
Outcome runProgram(const QStringList &arguments, const QString &temporaryFolder = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!temporaryFolder.isNull())
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral(VANTELO_PROGRAM));
    process.setArguments(arguments);
    process.start();
    // Waits up to 60000 ms. On timeout the child is killed and waited for again, so the QProcess
    // is not destroyed while its process still runs.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    // Only standard output is captured; anything the program writes to standard error is not
    // compared.
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Hidden and system entries are included, and "." and ".." are excluded. An empty list therefore
// means the folder holds nothing at all.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

} // namespace

TEST(CommandLineProgram, VersionPrintsTheVersionLine)
{
    const Outcome run = runProgram({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Vantelo 0.21.2\n");
}

TEST(CommandLineProgram, VersionWinsOverTheSelfTest)
{
    QTemporaryDir temporary;
    const Outcome run = runProgram({QStringLiteral("--selftest"), QStringLiteral("--version")},
                               temporary.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Vantelo 0.21.2\n");
    // Nothing was created under TMPDIR, which shows --version was chosen before the self-test
    // could start.
    EXPECT_TRUE(entries(temporary.path()).isEmpty()); // the self-test did not run
}

TEST(CommandLineProgram, SelfTestPassesAndLeavesAnEmptyFolder)
{
    QTemporaryDir temporary;
    // "--version=1" and "-version" are no mode words, so the self-test is the mode.
    const Outcome run = runProgram({QStringLiteral("--version=1"), QStringLiteral("-version"),
                                QStringLiteral("--selftest")},
                               temporary.path());

    EXPECT_EQ(run.output, "OK\n");
    EXPECT_EQ(run.exitCode, 0);
    const QStringList left = entries(temporary.path());
    // The self-test leaves exactly one entry: an empty folder named "hlv-selftest-" plus uppercase
    // hex groups of 8-4-4-4-12 digits.
    ASSERT_EQ(left.size(), 1);
    static const QRegularExpression folderName(QStringLiteral(
        "^hlv-selftest-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(folderName.match(left.first()).hasMatch()) << left.first().toStdString();
    const QString folder = temporary.path() + QLatin1Char('/') + left.first();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(entries(folder).isEmpty());
}

TEST(CommandLineProgram, EverySelfTestUsesAFreshFolder)
{
    QTemporaryDir temporary;
    ASSERT_EQ(runProgram({QStringLiteral("--selftest")}, temporary.path()).exitCode, 0);
    ASSERT_EQ(runProgram({QStringLiteral("--selftest")}, temporary.path()).exitCode, 0);
    // Two runs leave two entries, so a second run does not reuse the first run's folder.
    EXPECT_EQ(entries(temporary.path()).size(), 2);
}

TEST(CommandLineProgram, SelfTestReportsAnUnusableTemporaryFolder)
{
    QTemporaryDir temporary;
    // TMPDIR will name a regular file. The self-test must report this as exit code 1 and exactly
    // one output line starting with "FAIL ".
    const QString plainFile = temporary.path() + QStringLiteral("/not-a-folder");
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const Outcome run = runProgram({QStringLiteral("--selftest")}, plainFile);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.startsWith("FAIL ")) << run.output.toStdString();
    EXPECT_TRUE(run.output.endsWith('\n'));
    EXPECT_EQ(run.output.count('\n'), 1) << run.output.toStdString();
}
