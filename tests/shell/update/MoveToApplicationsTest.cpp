// The offer to move into ~/Applications: when it comes, what its answers do, a refused move,
// and one whole move of a bundle started from Downloads.
#include "AppPlaces.h"
#include "MemorySettingsStore.h"
#include "MoveToApplications.h"
#include "ScriptedDialogs.h"
#include "UpdateFixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace UpdateTest;

// Settings key that holds the "Don’t ask again" tick; the tests read it back from the in-memory
// store to see whether an answer was remembered.
const QString dontAsk = QStringLiteral("dontAskMoveToApplications");

// One row of the offer table: where the bundle sits, what the settings hold under dontAsk, and
// whether shouldOffer must say yes.
struct OfferCase {
    const char *name;
    const char *bundle;
    QVariant dontAskSetting; // invalid: absent
    bool offers;
};

// GoogleTest prints a parameter through PrintTo, so a failing row is shown by its name field
// instead of as raw bytes.
void PrintTo(const OfferCase &offer, std::ostream *out) { *out << offer.name; }

class OfferRule : public ::testing::TestWithParam<OfferCase> {};

TEST_P(OfferRule, Decides)
{
    MemorySettingsStore settings;
    // The key is written only for a valid value, so a row with no setting differs from one holding
    // false; the FromDownloadsSettingFalse row shows that false still offers.
    if (GetParam().dontAskSetting.isValid())
        settings.setValue(dontAsk, GetParam().dontAskSetting);
    EXPECT_EQ(MoveToApplications::shouldOffer(QString::fromUtf8(GetParam().bundle), settings), GetParam().offers);
}

// Only true under dontAsk stops an offer from Downloads. A bundle in ~/Applications, in any folder
// below it, or in /Applications is not offered, while MyApplications is, so the folder is matched
// by its whole name. An empty bundle path gets no offer.
INSTANTIATE_TEST_SUITE_P(Table, OfferRule, ::testing::Values(
    OfferCase{"FromDownloads", "/home/ann/Downloads/Vantelo.AppDir", {}, true},
    OfferCase{"FromDownloadsSettingFalse", "/home/ann/Downloads/Vantelo.AppDir", false, true},
    OfferCase{"FromDownloadsDontAsk", "/home/ann/Downloads/Vantelo.AppDir", true, false},
    OfferCase{"FromHomeApplications", "/home/ann/Applications/Vantelo.AppDir", {}, false},
    OfferCase{"FromASubfolderOfApplications", "/home/ann/Applications/Video/Vantelo.AppDir", {}, false},
    OfferCase{"FromSystemApplications", "/Applications/Vantelo.AppDir", {}, false},
    OfferCase{"NamedLikeApplications", "/home/ann/MyApplications/Vantelo.AppDir", {}, true},
    OfferCase{"BuildTreeOrSystemPrefix", "", {}, false}));

TEST(AppPlaces, FindsTheBundleOnlyAroundAProgramInItsUsrBin)
{
    Home home;
    const QString bundle = home.path(QStringLiteral("Downloads/Vantelo.AppDir"));
    ASSERT_TRUE(makeStandInBundle(bundle, QStringLiteral("0.21.2")));
    EXPECT_EQ(AppPlaces::bundleOf(bundle + QStringLiteral("/usr/bin/vantelo")), bundle);
    EXPECT_EQ(AppPlaces::bundleOf(home.path(QStringLiteral("build/bin/vantelo"))), QString());
    EXPECT_EQ(AppPlaces::bundleOf(QStringLiteral("/usr/bin/vantelo")), QString());
    const QString noAppRun = home.path(QStringLiteral("Other.AppDir"));
    // Only the program is written into this folder, so it must not count as a bundle.
    ASSERT_TRUE(writeFile(noAppRun + QStringLiteral("/usr/bin/vantelo"), "", executable));
    EXPECT_EQ(AppPlaces::bundleOf(noAppRun + QStringLiteral("/usr/bin/vantelo")), QString());
}

class MoveOffer : public ::testing::Test {
protected:
    QString source() const { return m_home.home() + QStringLiteral("/Downloads/Vantelo.AppDir"); }
    QString target() const { return m_home.home() + QStringLiteral("/Applications/Vantelo.AppDir"); }

    void SetUp() override { ASSERT_TRUE(makeStandInBundle(source(), QStringLiteral("0.21.2"))); }

    MoveToApplications mover()
    {
        return MoveToApplications({&m_dialogs, &m_settings, m_home.places(source()), m_program.pid(),
                                   quitAfterHandOver([this] {
                                       ++m_quits;
                                       m_program.quit();
                                   })});
    }

    Home m_home;
    RunningProgram m_program;
    ScriptedDialogs m_dialogs;
    MemorySettingsStore m_settings;
    // Quit callback calls; a move that does not go ahead must leave it at 0.
    int m_quits = 0;
};

TEST_F(MoveOffer, NotNowWithDontAskAgainMovesNothingAndNeverAsksAgain)
{
    // Answer index 1 picks "Not Now", the second of the buttons checked below, and the tick is set
    // in the same alert.
    m_dialogs.alertAnswers = {1};
    m_dialogs.suppressionAnswers = {true};
    mover().offerIfNeeded();
    ASSERT_EQ(m_dialogs.alerts.size(), 1);
    const Dialogs::Alert &alert = m_dialogs.alerts[0];
    EXPECT_EQ(alert.message, QStringLiteral("Move Vantelo to the Applications folder?"));
    EXPECT_EQ(alert.informativeText.toStdString(),
              "Vantelo is running from outside the Applications folder (for example from Downloads). In Applications "
              "it can update itself and always appears in the applications menu.");
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Move to Applications"), QStringLiteral("Not Now")}));
    EXPECT_EQ(alert.suppressionTitle, QStringLiteral("Don’t ask again"));
    EXPECT_EQ(m_settings.value(dontAsk), QVariant(true));
    EXPECT_FALSE(QFileInfo::exists(target()));

    // A fresh mover reads the remembered tick from the same settings, so it must show no alert.
    mover().offerIfNeeded();
    EXPECT_EQ(m_dialogs.alerts.size(), 1) << "no second offer";
    EXPECT_EQ(m_quits, 0);
}

// Without the tick, Not Now writes nothing, so both offers appear and the key stays absent.
TEST_F(MoveOffer, NotNowAloneAsksAgainNextTime)
{
    m_dialogs.alertAnswers = {1, 1};
    mover().offerIfNeeded();
    mover().offerIfNeeded();
    EXPECT_EQ(m_dialogs.alerts.size(), 2);
    EXPECT_FALSE(m_settings.contains(dontAsk));
}

TEST_F(MoveOffer, AnApplicationsFolderThatCannotBeWrittenAsksToDragTheBundle)
{
    // A plain file where ~/Applications should be means the folder can be neither used nor made,
    // so the move cannot go ahead.
    ASSERT_TRUE(writeFile(m_home.home() + QStringLiteral("/Applications"), "a file in the way"));
    // Index 0 is "Move to Applications"; the failure then shows a second alert with the drag
    // instruction, and the bundle stays in Downloads.
    m_dialogs.alertAnswers = {0};
    m_dialogs.suppressionAnswers = {true};
    mover().offerIfNeeded();
    ASSERT_EQ(m_dialogs.alerts.size(), 2);
    EXPECT_EQ(m_dialogs.alerts[1].message, QStringLiteral("Can’t move automatically"));
    EXPECT_EQ(m_dialogs.alerts[1].informativeText,
              QStringLiteral("Drag Vantelo into the Applications folder in the file manager."));
    EXPECT_EQ(m_settings.value(dontAsk), QVariant(true)) << "the tick counts whichever button";
    EXPECT_EQ(m_quits, 0);
    EXPECT_TRUE(QFileInfo::exists(source()));
}

TEST_F(MoveOffer, MoveCopiesQuitsSwapsTrashesTheSourceAndStartsTheMovedCopy)
{
    // The target already holds an older copy, which the move must replace.
    ASSERT_TRUE(makeStandInBundle(target(), QStringLiteral("0.19.0"))); // an older copy
    m_dialogs.alertAnswers = {0};
    mover().offerIfNeeded();
    // QList::value yields an empty alert when there is no second one, so the failure message
    // prints a second alert's text only when one appeared.
    ASSERT_EQ(m_dialogs.alerts.size(), 1) << m_dialogs.alerts.value(1).informativeText.toStdString();
    EXPECT_EQ(m_quits, 1);

    // The relaunch and the removal of the source come after the quit, so the test polls instead of
    // checking at once.
    ASSERT_TRUE(waitFor([this] { return !m_home.launches().isEmpty(); }));
    EXPECT_EQ(m_home.launches().first().first, target() + QStringLiteral("/usr/bin/vantelo"));
    EXPECT_TRUE(readFile(target() + QStringLiteral("/usr/bin/vantelo")).contains("0.21.2"));
    // Copies named with .new or .old beside the target must be gone once the swap is done.
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".new")));
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".old")));
    ASSERT_TRUE(waitFor([this] { return !QFileInfo::exists(source()); }));

    // The source goes to the Trash in its standard layout under ~/.local/share/Trash: the bundle
    // in files/ under a name with a number added, and an info/<name>.trashinfo whose Path is the
    // percent-encoded source with slashes kept.
    const QDir trash(m_home.home() + QStringLiteral("/.local/share/Trash"));
    const QStringList inFiles = QDir(trash.filePath(QStringLiteral("files"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(inFiles.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Vantelo \\d+\\.AppDir$")).match(inFiles[0]).hasMatch()) << inFiles[0].toStdString();
    const QByteArray record = readFile(trash.filePath(QStringLiteral("info/") + inFiles[0] + QStringLiteral(".trashinfo")));
    EXPECT_TRUE(record.startsWith("[Trash Info]\nPath=" + QUrl::toPercentEncoding(source(), "/") + "\nDeletionDate="))
        << record.constData();
    // The menu entry in ~/.local/share/applications must now start the moved copy through its
    // AppRun, quoted.
    EXPECT_TRUE(readFile(m_home.home() + QStringLiteral("/.local/share/applications/vantelo.desktop"))
                    .contains("Exec=\"" + target().toUtf8() + "/AppRun\""));
}

// With a session that can't be saved, the move asks first as the operator's quit does, though the
// offer promises the session is saved: Cancel copies nothing, starts no script, leaves no
// ~/Applications made for the move and keeps the program running; Quit Anyway moves, and the quit
// step says what was lost.
TEST_F(MoveOffer, ASessionThatCannotBeSavedIsAskedAboutBeforeAnythingMoves)
{
    // Its callback replaces the fixture's quit, so the test counts quits through quit.quits.
    ProgramQuit quit(m_dialogs, m_program);
    quit.makeUnsavable();
    const AppPlaces places = m_home.places(source());
    // One mover is kept for both rounds, so the second offer runs on the same object after a
    // cancelled one.
    MoveToApplications asking({&m_dialogs, &m_settings, places, m_program.pid(), quit.callback()});
    m_dialogs.alertAnswers = {0, 1}; // "Move to Applications"; "Cancel"
    asking.offerIfNeeded();
    // The second alert is the quit's question about the unsaved session, asked before any file is
    // touched.
    ASSERT_EQ(m_dialogs.alerts.size(), 2) << "moved without asking";
    EXPECT_EQ(m_dialogs.alerts[1].message, QStringLiteral("Couldn’t save “Matinee”"));
    EXPECT_EQ(m_dialogs.alerts[1].buttons, (QStringList{QStringLiteral("Quit Anyway"), QStringLiteral("Cancel")}));
    EXPECT_EQ(quit.quits, 0);
    EXPECT_TRUE(m_program.running());
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral(".new"))) << "copied for an operator who stays";
    EXPECT_FALSE(QFileInfo::exists(places.applications())) << "~/Applications was made for a move that did not go ahead";
    EXPECT_FALSE(QFileInfo::exists(places.trash())) << "the source was claimed for the Trash";
    EXPECT_TRUE(m_home.launches().isEmpty());

    m_dialogs.alertAnswers = {0, 0}; // "Move to Applications"; "Quit Anyway"
    asking.offerIfNeeded();
    // Alerts accumulate over both rounds: two from the first, then the offer and the quit's
    // question again.
    ASSERT_EQ(m_dialogs.alerts.size(), 4);
    EXPECT_EQ(quit.quits, 1);
    // The quit step reports the lost session with the fixture's unsavedAtQuit text.
    EXPECT_EQ(quit.quitStep().toStdString(), unsavedAtQuit.toStdString());
    ASSERT_TRUE(waitFor([this] { return !m_home.launches().isEmpty(); }));
    EXPECT_EQ(m_home.launches().first().first, target() + QStringLiteral("/usr/bin/vantelo"));
}

} // namespace
