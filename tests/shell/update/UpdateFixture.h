// What the move and update tests share: a temporary home, small application folders whose
// program is a script that records where it was started, a `sleep` that plays the running
// program and the program's quit, the release key made for the test, zip archives and waiting.
#pragma once

#include "AppPlaces.h"
#include "EngineFixture.h"
#include "QuitGate.h"
#include "SaveOnQuit.h"
#include "SessionLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <archive.h>
#include <archive_entry.h>

#include <csignal>
#include <functional>
#include <memory>

namespace UpdateTest {

inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "update-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

inline QString sourcePath(const QString &relative)
{
    return QStringLiteral(VANTELO_SOURCE_DIR "/") + relative;
}

inline bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A program that stands in for Vantelo: "--version" prints the version; any other start records
// "<its own path> <process number>" in $VANTELO_TEST_LAUNCHES and keeps running.
inline QByteArray standInProgram(const QString &version)
{
    return "#!/bin/sh\n"
           "if [ \"${1-}\" = --version ]; then echo \"Vantelo " + version.toUtf8() + "\"; exit 0; fi\n"
           "echo \"$(readlink -f -- \"$0\") $$\" >>\"$VANTELO_TEST_LAUNCHES\"\n"
           "exec sleep 60\n";
}

// An application folder with the real AppRun and a stand-in program.
inline bool makeStandInBundle(const QString &path, const QString &version)
{
    return writeFile(path + QStringLiteral("/AppRun"), readFile(sourcePath(QStringLiteral("resources/appdir/AppRun"))),
                     executable)
        && writeFile(path + QStringLiteral("/usr/bin/vantelo"), standInProgram(version), executable);
}

// Runs a command and waits; its standard output, or nothing when it fails.
inline std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments,
                                         const QString &workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// A temporary home with the XDG folders under it, and the record of launches. Made first in a
// fixture, it also makes the application object that the objects after it need.
class Home {
public:
    Home()
    {
        application();
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("home/Downloads"));
        root.mkpath(QStringLiteral("tmp"));
        qputenv("VANTELO_TEST_LAUNCHES", launchesFile().toLocal8Bit());
    }
    ~Home()
    {
        for (const auto &[path, pid] : launches())
            ::kill(pid_t(pid), SIGKILL);
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString home() const { return path(QStringLiteral("home")); }
    QString launchesFile() const { return path(QStringLiteral("launches")); }

    AppPlaces places(const QString &bundle) const
    {
        AppPlaces places;
        places.bundle = bundle;
        places.executable = bundle.isEmpty() ? path(QStringLiteral("build/bin/vantelo"))
                                             : bundle + QStringLiteral("/usr/bin/vantelo");
        places.home = home();
        places.dataHome = home() + QStringLiteral("/.local/share");
        places.stateHome = home() + QStringLiteral("/.local/state");
        places.temp = path(QStringLiteral("tmp"));
        return places;
    }

    // Every start of a stand-in program so far: its path and process number.
    QList<std::pair<QString, qint64>> launches() const
    {
        QList<std::pair<QString, qint64>> result;
        for (const QByteArray &line : readFile(launchesFile()).split('\n')) {
            const qsizetype space = line.lastIndexOf(' ');
            if (space > 0)
                result.append({QString::fromUtf8(line.left(space)), line.mid(space + 1).toLongLong()});
        }
        return result;
    }

private:
    QTemporaryDir m_dir;
};

// The running program, played by a sleep; quit() ends it the way the program would end.
class RunningProgram {
public:
    RunningProgram()
    {
        m_process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        m_process.waitForStarted();
    }
    ~RunningProgram() { quit(); }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    void quit()
    {
        m_process.kill();
        m_process.waitForFinished(); // reaped, so the scripts see it gone
    }

private:
    QProcess m_process;
};

// A quit that nobody needs to answer, as the program's is when the session saves: the hand-over
// runs, and `quit` once it succeeded.
inline std::function<bool(const std::function<bool()> &)> quitAfterHandOver(std::function<void()> quit)
{
    return [quit = std::move(quit)](const std::function<bool()> &handOver) {
        if (!handOver())
            return false;
        quit();
        return true;
    };
}

// The program's quit as its delegate makes it, on an engine of fakes: the gate asks the session's
// saving, whose alerts go to `dialogs`, and a quit agreed to whose hand-over succeeded ends the
// running program.
class ProgramQuit {
public:
    ProgramQuit(Dialogs &dialogs, RunningProgram &program)
        : m_program(program), m_engine(m_fixture.make()), m_save(m_engine, dialogs),
          m_gate([this] { return m_save.confirm(); }, [this] { m_save.forget(); })
    {
    }

    // For the context of a move or an update.
    std::function<bool(const std::function<bool()> &)> callback()
    {
        return [this](const std::function<bool()> &handOver) {
            if (!m_gate.requestQuit(handOver))
                return false;
            ++quits;
            m_program.quit();
            return true;
        };
    }
    // The open show "Matinee", stored, then given a video that wants more monitors than its file
    // could hold in JSON values: a session that can't be saved again.
    void makeUnsavable()
    {
        VideoTrack *track = m_fixture.addTrack(QStringLiteral("a.mp4"));
        m_engine.saveSession(QStringLiteral("Matinee"));
        const ScreenKey gone{99, QStringLiteral("Gone"), 800, 600, 0};
        track->setExtraTargets(QList<ScreenKey>(SessionLimits::maxValues / 6, gone));
    }
    // What the quit step says on standard error.
    QString quitStep() { return m_save.finish(); }

    int quits = 0;

private:
    RunningProgram &m_program;
    EngineFixture m_fixture;
    PlayerEngine &m_engine;
    SaveOnQuit m_save;
    QuitGate m_gate;
};

inline const QString unsavedAtQuit = QStringLiteral(
    "Vantelo: Couldn’t save “Matinee” at quit: the session’s file would hold more than 250,000 JSON values. The "
    "changes since it was last saved are lost.\n");

// The release key of a test, made by scripts/sign-update.
class ReleaseKey {
public:
    ReleaseKey()
    {
        m_file = m_dir.filePath(QStringLiteral("release.pem"));
        m_public = QString::fromLatin1(runTool(sourcePath(QStringLiteral("scripts/sign-update")),
                                               {QStringLiteral("key"), m_file}).value_or(QByteArray()).trimmed());
    }
    const QString &publicKey() const { return m_public; }
    QString sign(const QString &archive) const
    {
        return QString::fromLatin1(runTool(sourcePath(QStringLiteral("scripts/sign-update")),
                                           {QStringLiteral("sign"), m_file, archive}).value_or(QByteArray()).trimmed());
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_public;
};

// The folder zipped the way scripts/make-bundle zips an application folder.
inline bool zipFolder(const QString &parent, const QString &name, const QString &archive)
{
    return runTool(QStringLiteral("cmake"), {QStringLiteral("-E"), QStringLiteral("tar"), QStringLiteral("cf"), archive,
                                             QStringLiteral("--format=zip"), name},
                   parent).has_value();
}

// A zip archive written entry by entry, for archives no honest tool makes.
class ZipWriter {
public:
    explicit ZipWriter(const QString &path) : m_archive(archive_write_new())
    {
        archive_write_set_format_zip(m_archive);
        archive_write_open_filename(m_archive, QFile::encodeName(path).constData());
    }
    ~ZipWriter()
    {
        archive_write_close(m_archive);
        archive_write_free(m_archive);
    }
    void file(const QString &name, const QByteArray &bytes, int mode = 0644)
    {
        add(name, AE_IFREG, mode, {}, bytes);
    }
    void folder(const QString &name) { add(name, AE_IFDIR, 0755, {}, {}); }
    void link(const QString &name, const QString &target) { add(name, AE_IFLNK, 0777, target, {}); }

private:
    void add(const QString &name, int type, int mode, const QString &target, const QByteArray &bytes)
    {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, unsigned(type));
        archive_entry_set_perm(entry, mode_t(mode));
        archive_entry_set_size(entry, bytes.size());
        if (!target.isEmpty())
            archive_entry_set_symlink(entry, target.toUtf8().constData());
        archive_write_header(m_archive, entry);
        if (!bytes.isEmpty())
            archive_write_data(m_archive, bytes.constData(), size_t(bytes.size()));
        archive_entry_free(entry);
    }

    archive *m_archive;
};

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace UpdateTest
