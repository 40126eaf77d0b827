// Installing a downloaded archive: where it goes, what is refused before anything is unpacked
// or started, and one whole update of the application folder this build makes, from its
// version to a newer one served on 127.0.0.1, ending with the new program running from the target.
#include "MemorySettingsStore.h"
#include "ScriptedDialogs.h"
#include "TestHttpServer.h"
#include "UpdateChecker.h"
#include "UpdateFixture.h"

#include <QDirIterator>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace UpdateTest;

const QString damaged = QStringLiteral("The downloaded file is damaged.");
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
    UpdateChecker checker({&dialogs, &settings, home.places(bundle), 0, UpdateSignature({}), [] {}, [](const QUrl &) {}});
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
                               [&quits] { ++quits; }, [](const QUrl &) {}});
        checker.install(archive(), signature);
        ASSERT_EQ(dialogs.alerts.size(), 1);
        EXPECT_EQ(dialogs.alerts[0].message.toStdString(), "Update failed");
        EXPECT_EQ(dialogs.alerts[0].informativeText.toStdString(), text.toStdString());
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(m_program.running());
        EXPECT_EQ(QDir(m_home.home() + QStringLiteral("/Applications")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("Vantelo.AppDir")});
        EXPECT_FALSE(QFileInfo::exists(m_home.home() + QStringLiteral("/.local/state")));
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

    Home m_home;
    RunningProgram m_program;
    ReleaseKey m_key;
};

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
                           [&program] { program.quit(); }, [&opened](const QUrl &url) { opened.append(url); }});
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
