// Installing a downloaded archive: where it goes, what is refused before anything is unpacked
// or started, and one whole update of the application folder this build makes, from its
// version to a newer one served on 127.0.0.1, ending with the new program running from the target.
#include "MemorySettingsStore.h"
#include "ScriptedDialogs.h"
#include "TestHttpServer.h"
#include "UpdateChecker.h"
#include "UpdateFixture.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iostream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using namespace UpdateTest;

const QString damaged = QStringLiteral("The downloaded file is damaged.");
const QString noRoom = QStringLiteral("There is not enough free space on the disk.");
const QString notSigned = QStringLiteral("The downloaded app is not signed by the same developer, so it was not installed.");

// ---- the manifest ----

struct ManifestCase {
    const char *name;
    QByteArray json;
    std::optional<UpdateChecker::Info> info;
};

void PrintTo(const ManifestCase &manifest, std::ostream *out) { *out << manifest.name; }

class ManifestTest : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestTest, Decodes)
{
    const auto info = UpdateChecker::decode(GetParam().json);
    ASSERT_EQ(info.has_value(), GetParam().info.has_value());
    if (info) {
        EXPECT_TRUE(*info == *GetParam().info);
    }
}

using Info = UpdateChecker::Info;
INSTANTIATE_TEST_SUITE_P(Table, ManifestTest, ::testing::Values(
    ManifestCase{"Required", R"({"version": "0.22.0", "url": "https://u.example/V.zip"})",
                 Info{"0.22.0", "https://u.example/V.zip", std::nullopt, std::nullopt}},
    ManifestCase{"AllAndExtraKeys",
                 R"({"notes": "n", "version": "1", "url": "u", "signature": "c2ln", "size": 12, "x": {"y": null}})",
                 Info{"1", "u", QStringLiteral("n"), QStringLiteral("c2ln")}},
    ManifestCase{"NullNotes", R"({"version": "1", "url": "u", "notes": null})", std::nullopt},
    ManifestCase{"MissingUrl", R"({"version": "1"})", std::nullopt},
    ManifestCase{"MissingVersion", R"({"url": "u"})", std::nullopt},
    ManifestCase{"NumberVersion", R"({"version": 1.2, "url": "u"})", std::nullopt},
    ManifestCase{"ArrayUrl", R"({"version": "1", "url": ["u"]})", std::nullopt},
    ManifestCase{"NumberNotes", R"({"version": "1", "url": "u", "notes": 3})", std::nullopt},
    ManifestCase{"BoolSignature", R"({"version": "1", "url": "u", "signature": true})", std::nullopt},
    ManifestCase{"NotAnObject", R"(["version", "url"])", std::nullopt},
    ManifestCase{"TrailingComma", R"({"version": "1", "url": "u",})", std::nullopt},
    ManifestCase{"Empty", "", std::nullopt}));

// ---- where an update goes ----

struct TargetCase {
    const char *name;
    const char *bundle; // below the temporary home; empty: not running from a bundle
    const char *target;
};

void PrintTo(const TargetCase &target, std::ostream *out) { *out << target.name; }

class InstallTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(InstallTargetTest, Chooses)
{
    Home home;
    const QString bundle = *GetParam().bundle ? home.path(QString::fromUtf8(GetParam().bundle)) : QString();
    if (!bundle.isEmpty() && !bundle.contains(QStringLiteral("missing"))) {
        ASSERT_TRUE(makeStandInBundle(bundle, QStringLiteral("0.21.2")));
    }
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    UpdateChecker checker({&dialogs, &settings, home.places(bundle), 0, UpdateSignature({}), quitAfterHandOver([] {}),
                           [](const QUrl &) {}});
    EXPECT_EQ(checker.installTarget().toStdString(), home.path(QString::fromUtf8(GetParam().target)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, InstallTargetTest, ::testing::Values(
    TargetCase{"InHomeApplications", "home/Applications/Vantelo.AppDir", "home/Applications/Vantelo.AppDir"},
    TargetCase{"InAnotherApplications", "opt/Applications/Vantelo.AppDir", "opt/Applications/Vantelo.AppDir"},
    TargetCase{"RenamedInApplications", "home/Applications/Vantelo 2.AppDir", "home/Applications/Vantelo 2.AppDir"},
    TargetCase{"InDownloads", "home/Downloads/Vantelo.AppDir", "home/Applications/Vantelo.AppDir"},
    TargetCase{"InASubfolderOfApplications", "home/Applications/Video/Vantelo.AppDir", "home/Applications/Vantelo.AppDir"},
    TargetCase{"ParentNotThere", "missing/Applications/Vantelo.AppDir", "home/Applications/Vantelo.AppDir"},
    TargetCase{"NotABundle", "", "home/Applications/Vantelo.AppDir"}));

// ---- refusals ----

// Bytes that do not compress.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A running copy in ~/Applications, a signed archive in the temporary folder, and install().
class InstallRefusal : public ::testing::Test {
protected:
    QString target() const { return m_home.home() + QStringLiteral("/Applications/Vantelo.AppDir"); }
    QString archive() const { return m_home.path(QStringLiteral("tmp/Halvora-1.zip")); }
    QString staging() const { return m_home.path(QStringLiteral("staging")); }

    void SetUp() override
    {
        ASSERT_FALSE(m_key.publicKey().isEmpty()) << "scripts/sign-update made no key";
        ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.21.2")));
    }

    // Installs the archive with that signature under a verifier of that key; true when the one
    // alert says `text` and nothing was started or written beside the running copy.
    void expectRefused(const QString &signature, const QString &text, const QString &key)
    {
        ScriptedDialogs dialogs;
        MemorySettingsStore settings;
        int quits = 0;
        UpdateChecker checker({&dialogs, &settings, m_home.places(target()), m_program.pid(), UpdateSignature(key),
                               quitAfterHandOver([&quits] { ++quits; }), [](const QUrl &) {}, m_limits});
        QSignalSpy handled(&checker, &UpdateChecker::installHandled);
        checker.install(archive(), signature);
        EXPECT_TRUE(dialogs.alerts.isEmpty()) << "the verdict comes from the worker, after install() returned";
        ASSERT_TRUE(handled.wait(60000));
        ASSERT_EQ(dialogs.alerts.size(), 1);
        EXPECT_EQ(dialogs.alerts[0].message.toStdString(), "Update failed");
        EXPECT_EQ(dialogs.alerts[0].informativeText.toStdString(), text.toStdString());
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(m_program.running());
        EXPECT_EQ(QDir(m_home.home() + QStringLiteral("/Applications")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("Vantelo.AppDir")});
        EXPECT_FALSE(QFileInfo::exists(m_home.home() + QStringLiteral("/.local/state")));
        EXPECT_EQ(unpackFolders(), QStringList()) << "a refused update left its unpack folder";
    }
    void expectRefused(const QString &text) { expectRefused(m_key.sign(archive()), text, m_key.publicKey()); }

    // Every file and link below the test's root that is not in the home, the archive or an
    // unpack folder: what an archive must never make.
    QStringList strayFiles() const
    {
        QStringList stray;
        QDirIterator it(m_home.path({}), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(m_home.path({})).relativeFilePath(path);
            if (!relative.startsWith(QStringLiteral("home")) && !relative.startsWith(QStringLiteral("tmp/HalvoraUpdate-"))
                && relative != QStringLiteral("tmp") && relative != QStringLiteral("tmp/Halvora-1.zip")
                && !relative.startsWith(QStringLiteral("staging")))
                stray.append(relative);
        }
        return stray;
    }

    // A signed archive of a bundle that would install, plus whatever `extra` adds.
    void makeArchive(const std::function<void(ZipWriter &)> &extra)
    {
        ZipWriter zip(archive());
        zip.file(QStringLiteral("Vantelo.AppDir/AppRun"), readFile(sourcePath(QStringLiteral("resources/appdir/AppRun"))),
                 0755);
        zip.file(QStringLiteral("Vantelo.AppDir/usr/bin/vantelo"), standInProgram(QStringLiteral("0.22.0")), 0755);
        extra(zip);
    }
    QStringList unpackFolders(const QString &temp = {}) const
    {
        return QDir(temp.isEmpty() ? m_home.path(QStringLiteral("tmp")) : temp)
            .entryList({QStringLiteral("HalvoraUpdate-*")}, QDir::Dirs);
    }

    Home m_home;
    RunningProgram m_program;
    ReleaseKey m_key;
    UpdateChecker::Limits m_limits;
};

// The free bytes of the test's temporary folder's file system.
qint64 freeBytes(const QString &folder)
{
    struct statvfs space = {};
    return ::statvfs(QFile::encodeName(folder).constData(), &space) == 0
        ? qint64(space.f_bavail) * qint64(space.f_frsize) : -1;
}

// A zip bomb stops at the unpack limit, and an unpack that fits the disk stops where it would
// leave less than the room kept free; either gives back what it took and says which it was.
TEST_F(InstallRefusal, AZipBombStopsAtTheUnpackLimitOrTheRoomKeptFreeAndLeavesNothing)
{
    makeArchive([](ZipWriter &zip) { zip.file(QStringLiteral("Vantelo.AppDir/usr/share/zeros"), QByteArray(64 * 1024 * 1024, 0)); });
    ASSERT_LT(QFileInfo(archive()).size(), 1024 * 1024) << "zeros compress to little";
    const qint64 available = freeBytes(m_home.path(QStringLiteral("tmp")));
    ASSERT_GT(available, 128 * 1024 * 1024);
    struct Case {
        const char *name;
        qint64 unpackedBytes;
        qint64 keepFreeBytes;
        QString text;
    };
    // The disk has room for the 64 MB; the second case keeps all of it but 1 MB free (others
    // may write or remove files meanwhile, hence the large difference).
    for (const Case &bounds : {Case{"limit", 1024 * 1024, 0, QStringLiteral("The update is larger than 1 MB.")},
                               Case{"room kept free", m_limits.unpackedBytes, available - 1024 * 1024, noRoom}}) {
        SCOPED_TRACE(bounds.name);
        m_limits.unpackedBytes = bounds.unpackedBytes;
        m_limits.keepFreeBytes = bounds.keepFreeBytes;
        expectRefused(bounds.text);
        EXPECT_EQ(unpackFolders(), QStringList()) << "the room taken is given back";
    }
}

// The archive's bytes are checked and unpacked on a worker: the main thread is free meanwhile,
// which its share of the CPU time of the install shows whatever the machine's load.
TEST_F(InstallRefusal, TheSignatureCheckAndTheUnpackLeaveTheMainThreadFree)
{
    {
        ZipWriter zip(archive());
        zip.file(QStringLiteral("data"), randomBytes(32 * 1024 * 1024));
    }
    const QString signature = m_key.sign(archive());
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    UpdateChecker checker({&dialogs, &settings, m_home.places(target()), m_program.pid(), UpdateSignature(m_key.publicKey()),
                           quitAfterHandOver([] {}), [](const QUrl &) {}, m_limits});
    QSignalSpy handled(&checker, &UpdateChecker::installHandled);
    const auto cpu = [](clockid_t clock) {
        timespec time = {};
        clock_gettime(clock, &time);
        return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
    };
    const double mainBefore = cpu(CLOCK_THREAD_CPUTIME_ID);
    const double processBefore = cpu(CLOCK_PROCESS_CPUTIME_ID);
    checker.install(archive(), signature);
    ASSERT_TRUE(handled.wait(60000));
    const double main = cpu(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
    const double process = cpu(CLOCK_PROCESS_CPUTIME_ID) - processBefore;

    ASSERT_EQ(dialogs.alerts.size(), 1);
    EXPECT_EQ(dialogs.alerts[0].informativeText, damaged) << "signed and unpacked, but no application folder in it";
    EXPECT_LT(main, process / 4) << "main thread " << main << " s of " << process << " s";
}

// A full disk, for real, in a child process: the writes of the unpack fail, and that must refuse
// the update, saying that the disk is full; a write past a file size limit refuses it like any
// damaged archive. Run as a child so that the file size limit or the mount stays there; the
// child says what went wrong on its standard error.
class InstallOnAFullDisk : public InstallRefusal, public ::testing::WithParamInterface<const char *> {
protected:
    // In the child: true when install() with `temp` as the temporary folder refused with
    // `text`, started nothing and left no unpack folder.
    bool refusedWith(const QString &signature, const QString &temp, const QString &text)
    {
        ScriptedDialogs dialogs;
        MemorySettingsStore settings;
        int quits = 0;
        AppPlaces places = m_home.places(target());
        places.temp = temp;
        m_limits.keepFreeBytes = 0; // the writes are what is tested here, not the room kept free
        UpdateChecker checker({&dialogs, &settings, places, m_program.pid(),
                               UpdateSignature(m_key.publicKey()), quitAfterHandOver([&quits] { ++quits; }),
                               [](const QUrl &) {}, m_limits});
        QSignalSpy handled(&checker, &UpdateChecker::installHandled);
        checker.install(archive(), signature);
        handled.wait(60000);
        m_program.quit(); // it shares the child's standard error, which the parent reads to its end
        const QString said = dialogs.alerts.isEmpty() ? QStringLiteral("no alert") : dialogs.alerts[0].informativeText;
        std::cerr << "alerts " << dialogs.alerts.size() << ": " << said.toStdString() << "; quits " << quits
                  << "; unpack folders left " << unpackFolders(temp).size() << "\n";
        return dialogs.alerts.size() == 1 && said == text && quits == 0 && unpackFolders(temp).isEmpty()
            && !QFileInfo::exists(m_home.home() + QStringLiteral("/.local/state"));
    }

    bool refusedUnderAFileSizeLimit()
    {
        const QString signature = m_key.sign(archive());
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256 * 1024, 256 * 1024};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0
            && refusedWith(signature, m_home.path(QStringLiteral("tmp")), damaged);
    }

    bool refusedOnASmallFileSystem(const QString &folder)
    {
        const QString signature = m_key.sign(archive());
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") != 0) {
            std::cerr << "cannot mount a tmpfs: " << std::strerror(errno) << "\n";
            return false;
        }
        return refusedWith(signature, folder, noRoom);
    }
};

// The file size limit makes every write past it fail with EFBIG, and it needs no privileges.
// Growing the file to its size fails there too, so this case holds even where a failed
// write goes unseen; the small file system below is the one that shows that.
TEST_F(InstallOnAFullDisk, AFileSizeLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    makeArchive([](ZipWriter &zip) { zip.file(QStringLiteral("Vantelo.AppDir/usr/lib/big"), randomBytes(1024 * 1024)); });
    EXPECT_EXIT(std::exit(refusedUnderAFileSizeLimit() ? 0 : 1),
        ::testing::ExitedWithCode(0), "");
}

// A small tmpfs as the temporary folder, mounted in the child's own mount namespace: an archive
// bigger than its free space, and one of small files whose pages fill it while their bytes
// would still fit. On a full disk a failed write leaves a hole that growing the file to its
// size fills with zeros, so only checking every write sees it.
TEST_P(InstallOnAFullDisk, ASmallFileSystem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root; the file size limit test covers the writes";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (QByteArray(GetParam()) == "larger") {
        makeArchive([](ZipWriter &zip) { zip.file(QStringLiteral("Vantelo.AppDir/usr/lib/big"), randomBytes(1024 * 1024)); });
    } else {
        makeArchive([](ZipWriter &zip) {
            for (int i = 0; i < 200; ++i)
                zip.file(QStringLiteral("Vantelo.AppDir/usr/share/small/%1").arg(i), randomBytes(64));
        });
    }
    const QString small = m_home.path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    EXPECT_EXIT(std::exit(refusedOnASmallFileSystem(small) ? 0 : 1),
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Table, InstallOnAFullDisk, ::testing::Values("larger", "smallFiles"));

TEST_F(InstallRefusal, SignaturesThatDoNotHold)
{
    ASSERT_TRUE(makeStandInBundle(staging() + QStringLiteral("/Vantelo.AppDir"), QStringLiteral("0.22.0")));
    ASSERT_TRUE(zipFolder(staging(), QStringLiteral("Vantelo.AppDir"), archive()));
    const QString signature = m_key.sign(archive());
    ASSERT_FALSE(signature.isEmpty());

    ReleaseKey other;
    expectRefused(other.sign(archive()), notSigned, m_key.publicKey());
    expectRefused(QString(), notSigned, m_key.publicKey());
    expectRefused(QStringLiteral("not base64 at all"), notSigned, m_key.publicKey());
    expectRefused(signature, notSigned, QString()); // a build without a key
    expectRefused(signature, notSigned, other.publicKey());

    QByteArray bytes = readFile(archive());
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    ASSERT_TRUE(writeFile(archive(), bytes));
    expectRefused(signature, notSigned, m_key.publicKey());
    EXPECT_TRUE(QDir(m_home.path(QStringLiteral("tmp"))).entryList({QStringLiteral("HalvoraUpdate-*")}).isEmpty())
        << "nothing is unpacked before the signature holds";
}

TEST_F(InstallRefusal, ABundleInsideASubfolder)
{
    ASSERT_TRUE(makeStandInBundle(staging() + QStringLiteral("/Vantelo/Vantelo.AppDir"), QStringLiteral("0.22.0")));
    ASSERT_TRUE(zipFolder(staging(), QStringLiteral("Vantelo"), archive()));
    expectRefused(damaged);
}

TEST_F(InstallRefusal, ABundleThatCannotStart)
{
    {
        ZipWriter zip(archive());
        zip.file(QStringLiteral("Vantelo.AppDir/usr/bin/vantelo"), standInProgram(QStringLiteral("0.22.0")), 0755);
    }
    expectRefused(damaged);
}

TEST_F(InstallRefusal, SignedBytesThatAreNotAZip)
{
    ASSERT_TRUE(writeFile(archive(), "PK\x03\x04 but nothing of a zip archive after the magic"));
    expectRefused(damaged);
}

TEST_F(InstallRefusal, AnEntryClimbingOutOfTheFolder)
{
    {
        ZipWriter zip(archive());
        zip.file(QStringLiteral("Vantelo.AppDir/AppRun"), "#!/bin/sh\n", 0755);
        zip.file(QStringLiteral("../../evil"), "gotcha");
        zip.file(QStringLiteral("Vantelo.AppDir/../../../evil2"), "gotcha");
    }
    expectRefused(damaged);
    EXPECT_EQ(strayFiles(), QStringList());
}

TEST_F(InstallRefusal, AnAbsoluteEntry)
{
    const QString outside = m_home.path(QStringLiteral("evil"));
    {
        ZipWriter zip(archive());
        zip.file(outside, "gotcha");
    }
    expectRefused(damaged);
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST_F(InstallRefusal, ALinkLeadingOutOfTheFolderAndAnEntryWrittenThroughIt)
{
    {
        ZipWriter zip(archive());
        zip.file(QStringLiteral("Vantelo.AppDir/AppRun"), "#!/bin/sh\n", 0755);
        zip.link(QStringLiteral("Vantelo.AppDir/out"), QStringLiteral("../.."));
        zip.file(QStringLiteral("Vantelo.AppDir/out/evil"), "gotcha");
    }
    expectRefused(damaged);
    EXPECT_EQ(strayFiles(), QStringList());

    {
        ZipWriter zip(archive());
        zip.link(QStringLiteral("Vantelo.AppDir"), m_home.path({}));
        zip.file(QStringLiteral("Vantelo.AppDir/evil"), "gotcha");
    }
    expectRefused(damaged);
    EXPECT_EQ(strayFiles(), QStringList());
}

// With a session that can't be saved, Install and Relaunch asks as the operator's quit does,
// though the offer promises the session is saved: Cancel starts no install script, which would
// swap the update in at the program's next end, keeps the program running and leaves neither the
// unpacked update nor a ~/Applications made for it; Quit Anyway installs, and the quit step says
// what was lost. The running copy is in Downloads, so the update goes to a ~/Applications that
// does not exist yet.
TEST_F(InstallRefusal, ASessionThatCannotBeSavedIsAskedAboutBeforeTheScriptStarts)
{
    const QString applications = m_home.home() + QStringLiteral("/Applications");
    ASSERT_TRUE(QDir(applications).removeRecursively());
    const QString running = m_home.home() + QStringLiteral("/Downloads/Vantelo.AppDir");
    ASSERT_TRUE(makeStandInBundle(running, QStringLiteral("0.21.2")));
    makeArchive([](ZipWriter &) {});
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    ProgramQuit quit(dialogs, m_program);
    quit.makeUnsavable();
    UpdateChecker checker({&dialogs, &settings, m_home.places(running), m_program.pid(),
                           UpdateSignature(m_key.publicKey()), quit.callback(), [](const QUrl &) {}, m_limits});
    QSignalSpy handled(&checker, &UpdateChecker::installHandled);
    dialogs.alertAnswers = {1}; // "Cancel"
    checker.install(archive(), m_key.sign(archive()));
    ASSERT_TRUE(handled.wait(60000));
    ASSERT_EQ(dialogs.alerts.size(), 1) << "installed without asking";
    EXPECT_EQ(dialogs.alerts[0].message, QStringLiteral("Couldn’t save “Matinee”"));
    EXPECT_EQ(quit.quits, 0);
    EXPECT_TRUE(m_program.running());
    EXPECT_EQ(unpackFolders(), QStringList()) << "the unpacked update stayed for an operator who stays";
    EXPECT_FALSE(QFileInfo::exists(applications)) << "~/Applications was made for an update that did not go ahead";

    dialogs.alertAnswers = {0}; // "Quit Anyway"
    checker.install(archive(), m_key.sign(archive()));
    ASSERT_TRUE(handled.wait(60000));
    ASSERT_EQ(dialogs.alerts.size(), 2);
    EXPECT_EQ(quit.quits, 1);
    EXPECT_EQ(quit.quitStep().toStdString(), unsavedAtQuit.toStdString());
    ASSERT_TRUE(waitFor([this] { return !m_home.launches().isEmpty(); }));
    EXPECT_EQ(m_home.launches().first().first, target() + QStringLiteral("/usr/bin/vantelo"));
    // One script ran: the one started after Quit Anyway.
    const QByteArray log = readFile(m_home.home() + QStringLiteral("/.local/state/Vantelo/Vantelo-Update.log"));
    EXPECT_EQ(log.count("=== update "), 1) << log.constData();
}

// ---- a whole update ----

TEST(UpdateEndToEnd, TheBuiltApplicationFolderUpdatesItselfToANewerSignedVersion)
{
    Home home;
    const QString built = QStringLiteral(VANTELO_TEST_BUNDLE);
    const QString target = home.home() + QStringLiteral("/Applications/Vantelo.AppDir");
    ASSERT_TRUE(QDir().mkpath(home.home() + QStringLiteral("/Applications")));
    ASSERT_TRUE(runTool(QStringLiteral("cp"), {QStringLiteral("-a"), built, target})) << "made by make_test_bundle";
    EXPECT_EQ(runTool(target + QStringLiteral("/AppRun"), {QStringLiteral("--version")}).value_or("none"),
              "Vantelo 0.21.2\n");

    // The newer version: the same folder with a program that reports 0.22.0, zipped and signed
    // the way a release is.
    ReleaseKey key;
    const QString release = home.path(QStringLiteral("release"));
    ASSERT_TRUE(QDir().mkpath(release));
    ASSERT_TRUE(runTool(QStringLiteral("cp"), {QStringLiteral("-a"), built, release + QStringLiteral("/Vantelo.AppDir")}));
    ASSERT_TRUE(writeFile(release + QStringLiteral("/Vantelo.AppDir/usr/bin/vantelo"),
                          standInProgram(QStringLiteral("0.22.0")), executable));
    const QString archive = home.path(QStringLiteral("Vantelo-0.22.0.zip"));
    ASSERT_TRUE(zipFolder(release, QStringLiteral("Vantelo.AppDir"), archive));

    TestHttpServer server;
    server.answer(QStringLiteral("/Vantelo-0.22.0.zip"), {200, readFile(archive)});
    server.answer(QStringLiteral("/update.json"),
                  {200, "{\"version\": \"0.22.0\", \"url\": \"" + server.url(QStringLiteral("/Vantelo-0.22.0.zip")).toEncoded()
                            + "\", \"notes\": \"Faster start.\", \"signature\": \"" + key.sign(archive).toLatin1() + "\"}"});

    RunningProgram program;
    ScriptedDialogs dialogs;
    dialogs.alertAnswers = {0, 0}; // "Install and Relaunch"; "Hide"
    MemorySettingsStore settings;
    settings.setValue(QStringLiteral("updateFeedURL"), server.url(QStringLiteral("/update.json")).toString());
    QList<QUrl> opened;
    UpdateChecker checker({&dialogs, &settings, home.places(target), program.pid(), UpdateSignature(key.publicKey()),
                           quitAfterHandOver([&program] { program.quit(); }),
                           [&opened](const QUrl &url) { opened.append(url); }});
    QSignalSpy handled(&checker, &UpdateChecker::downloadHandled);
    checker.check(false);
    ASSERT_TRUE(handled.wait(30000));

    ASSERT_EQ(dialogs.alerts.size(), 2) << dialogs.alerts.value(2).informativeText.toStdString();
    EXPECT_EQ(dialogs.alerts[0].message, QStringLiteral("Vantelo 0.22.0 is available"));
    EXPECT_FALSE(program.running()) << "the program quit to let the script work";

    ASSERT_TRUE(waitFor([&home] { return !home.launches().isEmpty(); }));
    const auto [path, pid] = home.launches().first();
    EXPECT_EQ(path, target + QStringLiteral("/usr/bin/vantelo"));
    EXPECT_EQ(::kill(pid_t(pid), 0), 0) << "the new program runs";
    EXPECT_EQ(runTool(target + QStringLiteral("/AppRun"), {QStringLiteral("--version")}).value_or("none"),
              "Vantelo 0.22.0\n");
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/usr/share/vantelo/Demo")).isDir());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".new")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".old")));
    const QStringList log = QString::fromUtf8(readFile(home.home() + QStringLiteral("/.local/state/Vantelo/Vantelo-Update.log")))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("=== update ")));
    EXPECT_EQ(log[1], QStringLiteral("installed"));
    EXPECT_TRUE(readFile(home.home() + QStringLiteral("/.local/share/applications/vantelo.desktop"))
                    .contains("Exec=\"" + target.toUtf8() + "/AppRun\""));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
