// The update check and download against a server on 127.0.0.1: the manifest rules, the alerts
// with their exact texts, when "lastUpdateCheck" is written, and what the updater refuses to
// take from a server: too much, nothing for too long, or a redirect elsewhere.
#include "MemorySettingsStore.h"
#include "ScriptedDialogs.h"
#include "SettingsRead.h"
#include "TestHttpServer.h"
#include "UpdateChecker.h"
#include "UpdateFixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace UpdateTest;

// Alert title and text for a check that fails; the same pair appears for an unreachable server, an
// error status, or a body that is not a usable manifest.
const QString cantCheck = QStringLiteral("Can’t check for updates");
const QString unreachable = QStringLiteral("The update server is not reachable right now. Check the internet connection "
                                           "and try again later.");
// Settings key holding the time of the last answered check, read as a double and compared with the
// seconds since the epoch taken before the check.
const QString lastUpdateCheck = QStringLiteral("lastUpdateCheck");

// One row of the manifest table: the server's status and body, whether the user asked, the
// expected alert, and whether the check is recorded.
struct CheckCase {
    const char *name;
    int status;
    QByteArray body;
    bool userInitiated;
    QString message;         // the alert's message; empty: no alert
    QString informativeText;
    bool recordsCheck;       // "lastUpdateCheck" written
};

void PrintTo(const CheckCase &check, std::ostream *out) { *out << check.name; }

// A checker on a server of its own, made on first use with the limits the test has set.
class UpdateServerTest : public ::testing::Test {
protected:
    // Because the checker is built lazily, m_limits must be set before the first call; a test that
    // changes them later resets m_checker first. The feed address written just before points at
    // this server's /update.json, and the open-url callback does nothing.
    UpdateChecker &checker()
    {
        if (!m_checker) {
            m_settings.setValue(QStringLiteral("updateFeedURL"), m_server.url(QStringLiteral("/update.json")).toString());
            m_checker = std::make_unique<UpdateChecker>(UpdateChecker::Context{
                &m_dialogs, &m_settings, m_home.places({}), 0, UpdateSignature({}),
                quitAfterHandOver([this] { ++m_quits; }), [](const QUrl &) {}, m_limits});
        }
        return *m_checker;
    }

    // Returns false if checkAnswered does not come within 20 seconds; every check, failed or not,
    // is expected to emit it.
    bool checkAndWait(bool userInitiated)
    {
        QSignalSpy answered(&checker(), &UpdateChecker::checkAnswered);
        checker().check(userInitiated);
        return answered.wait(20000);
    }

    Home m_home;
    TestHttpServer m_server;
    MemorySettingsStore m_settings;
    ScriptedDialogs m_dialogs;
    // Default limits unless a test sets fields before its first checker() call.
    UpdateChecker::Limits m_limits;
    // Some tests replace this directly with a checker built on another feed address.
    std::unique_ptr<UpdateChecker> m_checker;
    int m_quits = 0;
};

// Parameterized by CheckCase; several TEST_F below use the same fixture without a parameter.
class UpdateCheck : public UpdateServerTest, public ::testing::WithParamInterface<CheckCase> {};

// Built by plain concatenation without escaping, so version and notes must hold no quotes or
// backslashes. Null notes, the default, leave the key out; an empty but non-null array would still
// add it.
QByteArray manifest(const QString &version, const QUrl &url, const QByteArray &notes = {})
{
    QByteArray json = "{\"version\": \"" + version.toUtf8() + "\", \"url\": \"" + url.toEncoded() + "\"";
    if (!notes.isNull())
        json += ", \"notes\": \"" + notes + "\"";
    return json + "}";
}

// Waits in an event loop of its own, as a modal alert does: other work goes on meanwhile, but
// what was to be deleted before the alert opened stays until it closes.
bool waitAsAnAlert(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    // A condition that is already met returns before any loop is started.
    bool met = condition();
    if (met)
        return true;
    // The nested loop runs events and timers, but deferred deletions posted before it started wait
    // for the outer loop, as under a modal alert.
    QEventLoop alert;
    QElapsedTimer elapsed;
    elapsed.start();
    // Polled every 5 ms; the timeout is checked only on those ticks, so it may overrun by up to
    // one tick.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &alert, [&] {
        met = condition();
        if (met || elapsed.hasExpired(timeoutMs))
            alert.quit();
    });
    poll.start(5);
    alert.exec();
    return met;
}

TEST_P(UpdateCheck, AnswersTheManifest)
{
    const CheckCase &check = GetParam();
    // The row's body is sent with its status; any other path would get the server's 404.
    m_server.answer(QStringLiteral("/update.json"), {check.status, check.body});
    m_dialogs.alertAnswers = {1}; // "Later" on an offer
    // Taken in whole seconds before the check, so a recorded time at or after it shows that this
    // check wrote the setting.
    const double before = double(QDateTime::currentSecsSinceEpoch());

    ASSERT_TRUE(checkAndWait(check.userInitiated));

    // Exactly one request: neither a Later answer nor a failure starts a download.
    EXPECT_EQ(m_server.requests(), QStringList{QStringLiteral("/update.json")});
    if (check.message.isEmpty()) {
        EXPECT_TRUE(m_dialogs.alerts.isEmpty());
    } else {
        ASSERT_EQ(m_dialogs.alerts.size(), 1);
        EXPECT_EQ(m_dialogs.alerts[0].message.toStdString(), check.message.toStdString());
        EXPECT_EQ(m_dialogs.alerts[0].informativeText.toStdString(), check.informativeText.toStdString());
    }
    const auto recorded = Settings::readDouble(m_settings, lastUpdateCheck);
    EXPECT_EQ(recorded.has_value(), check.recordsCheck);
    if (recorded) {
        EXPECT_GE(*recorded, before);
    }
    EXPECT_EQ(m_quits, 0);
}

const QString upToDate = QStringLiteral("You’re up to date");
const QString latest = QStringLiteral("Vantelo 0.21.2 is the latest version.");
// Closing paragraph of every offer, after the notes.
const QString closing = QStringLiteral("The app will quit, update and reopen. Your open session is saved first.");

// The installed version is 0.21.2. Same or older versions count as current and are recorded, with
// an alert only when asked, and unknown keys such as "extra" are ignored. A newer version is
// offered even on an automatic check, with its notes between the blank lines, which stay when
// there are none. An error status, a body that is not JSON, or a missing url alerts only when
// asked and is never recorded.
INSTANTIATE_TEST_SUITE_P(Table, UpdateCheck, ::testing::Values(
    CheckCase{"SameVersionAsked", 200, R"({"version": "0.21.2", "url": "https://x.example/a.zip"})", true,
              upToDate, latest, true},
    CheckCase{"SameVersionAutomatic", 200, R"({"version": "0.21.2", "url": "https://x.example/a.zip"})", false,
              {}, {}, true},
    CheckCase{"OlderVersionAsked", 200, R"({"version": "0.20.9", "url": "https://x.example/a.zip", "extra": [1]})",
              true, upToDate, latest, true},
    CheckCase{"NewerWithNotes", 200,
              R"({"version": "0.22.0", "url": "https://x.example/a.zip", "notes": "Faster start."})", false,
              QStringLiteral("Vantelo 0.22.0 is available"),
              QStringLiteral("You have 0.21.2.\n\nFaster start.\n\n") + closing, true},
    CheckCase{"NewerWithoutNotes", 200, R"({"version": "0.22.0", "url": "https://x.example/a.zip"})", true,
              QStringLiteral("Vantelo 0.22.0 is available"), QStringLiteral("You have 0.21.2.\n\n\n\n") + closing, true},
    CheckCase{"NotFoundAsked", 404, R"({"version": "0.22.0", "url": "https://x.example/a.zip"})", true,
              cantCheck, unreachable, false},
    CheckCase{"ServerErrorAutomatic", 500, R"({"version": "0.22.0", "url": "https://x.example/a.zip"})", false,
              {}, {}, false},
    CheckCase{"NotJsonAsked", 200, "<html>maintenance</html>", true, cantCheck, unreachable, false},
    CheckCase{"MissingUrlAutomatic", 200, R"({"version": "0.22.0"})", false, {}, {}, false},
    CheckCase{"MissingUrlAsked", 200, R"({"version": "0.22.0"})", true, cantCheck, unreachable, false}));

// Nothing on this computer is expected at this port, so the request fails; built without m_limits,
// the context takes its default limits.
TEST_F(UpdateCheck, UnreachableServerAutomaticStaysSilentAndChecksAgainNextTime)
{
    m_settings.setValue(QStringLiteral("updateFeedURL"), QStringLiteral("http://127.0.0.1:1/update.json"));
    m_checker = std::make_unique<UpdateChecker>(UpdateChecker::Context{
        &m_dialogs, &m_settings, m_home.places({}), 0, UpdateSignature({}), quitAfterHandOver([] {}),
        [](const QUrl &) {}});
    ASSERT_TRUE(checkAndWait(false));
    EXPECT_TRUE(m_dialogs.alerts.isEmpty());
    // Not recording the failure lets the next automatic check try again.
    EXPECT_FALSE(m_settings.contains(lastUpdateCheck));
}

TEST_F(UpdateCheck, PlainHttpOnlyToThisComputer)
{
    EXPECT_TRUE(UpdateChecker::isAllowed(QUrl(QStringLiteral("https://updates.example.org/update.json"))));
    EXPECT_TRUE(UpdateChecker::isAllowed(QUrl(QStringLiteral("http://127.0.0.1:8000/update.json"))));
    EXPECT_TRUE(UpdateChecker::isAllowed(QUrl(QStringLiteral("http://[::1]:8000/update.json"))));
    EXPECT_TRUE(UpdateChecker::isAllowed(QUrl(QStringLiteral("http://localhost/update.json"))));
    EXPECT_FALSE(UpdateChecker::isAllowed(QUrl(QStringLiteral("http://updates.example.org/update.json"))));
    EXPECT_FALSE(UpdateChecker::isAllowed(QUrl(QStringLiteral("ftp://127.0.0.1/update.json"))));
    EXPECT_FALSE(UpdateChecker::isAllowed(QUrl(QStringLiteral("file:///tmp/update.json"))));

    // A feed address that is not allowed still ends the check: checkAnswered is emitted and the
    // asked check shows cantCheck.
    m_settings.setValue(QStringLiteral("updateFeedURL"), QStringLiteral("http://updates.example.org/update.json"));
    m_checker = std::make_unique<UpdateChecker>(UpdateChecker::Context{
        &m_dialogs, &m_settings, m_home.places({}), 0, UpdateSignature({}), quitAfterHandOver([] {}),
        [](const QUrl &) {}});
    ASSERT_TRUE(checkAndWait(true));
    ASSERT_EQ(m_dialogs.alerts.size(), 1);
    EXPECT_EQ(m_dialogs.alerts[0].message, cantCheck);
}

TEST_F(UpdateCheck, DownloadAnsweredWithAnErrorStatusFailsWithTheBareText)
{
    // No answer is set for /gone.zip, so the server replies 404 to the download.
    m_server.answer(QStringLiteral("/update.json"),
                    {200, "{\"version\": \"0.22.0\", \"url\": \"" + m_server.url(QStringLiteral("/gone.zip")).toEncoded() + "\"}"});
    m_dialogs.alertAnswers = {0, 0}; // "Install and Relaunch", then "Hide" at once
    QSignalSpy handled(&checker(), &UpdateChecker::downloadHandled);
    checker().check(true);
    ASSERT_TRUE(handled.wait(20000));

    EXPECT_EQ(m_server.requests(), (QStringList{QStringLiteral("/update.json"), QStringLiteral("/gone.zip")}));
    // Three alerts: the offer, the progress alert with only Hide, then the failure; answering Hide
    // does not stop the download.
    ASSERT_EQ(m_dialogs.alerts.size(), 3);
    EXPECT_EQ(m_dialogs.alerts[1].message, QStringLiteral("Downloading update…"));
    EXPECT_EQ(m_dialogs.alerts[1].informativeText, QStringLiteral("This takes a few seconds."));
    EXPECT_EQ(m_dialogs.alerts[1].buttons, QStringList{QStringLiteral("Hide")});
    EXPECT_EQ(m_dialogs.alerts[2].message, QStringLiteral("Update failed"));
    // For an error status nothing follows the sentence but its trailing space.
    EXPECT_EQ(m_dialogs.alerts[2].informativeText.toStdString(), "Couldn’t download the update. ");
    EXPECT_EQ(m_dialogs.closedAlerts, 1) << "the progress alert is closed when the download ends";
    EXPECT_EQ(m_quits, 0);
}

TEST_F(UpdateCheck, ADownloadAddressThatIsNotAllowedIsNeverRequestedAndSaysSo)
{
    m_dialogs.alertAnswers = {1, 0, 0}; // "Later"; "Install and Relaunch" twice
    m_server.answer(QStringLiteral("/update.json"),
                    {200, R"({"version": "0.22.0", "url": "http://updates.example.org/Vantelo.zip"})"});
    // First check: Later, so nothing is fetched. Second: Install, but the plain-HTTP address
    // elsewhere fails at once, before any progress alert.
    ASSERT_TRUE(checkAndWait(true));
    ASSERT_TRUE(checkAndWait(true));
    // This url does not parse, so the offer shows and Install is answered, yet nothing is
    // requested and no failure alert follows.
    m_server.answer(QStringLiteral("/update.json"), {200, R"({"version": "0.22.0", "url": "http://[not an address"})"});
    ASSERT_TRUE(checkAndWait(true));

    EXPECT_EQ(m_server.requests().size(), 3) << "only the manifest, three times";
    ASSERT_EQ(m_dialogs.alerts.size(), 4) << "three offers and one failure";
    EXPECT_EQ(m_dialogs.alerts[2].message, QStringLiteral("Update failed"));
    EXPECT_EQ(m_dialogs.alerts[2].informativeText.toStdString(),
              "Couldn’t download the update. Its address is neither HTTPS nor on this computer.");
    EXPECT_EQ(m_dialogs.alerts[3].message, QStringLiteral("Vantelo 0.22.0 is available"))
        << "an address that does not parse is dropped without a word";
}

TEST_F(UpdateCheck, AManifestBeyondItsLimitIsNotTaken)
{
    // 64 KiB: the 60 KiB of notes plus the JSON around them fit, the 4 MiB do not.
    m_limits.manifestBytes = 64 * 1024;
    const QUrl archive(QStringLiteral("https://x.example/a.zip"));
    const QByteArray fits = manifest(QStringLiteral("0.22.0"), archive, QByteArray(60 * 1024, 'n'));
    const QByteArray tooBig = manifest(QStringLiteral("0.22.0"), archive, QByteArray(4 * 1024 * 1024, 'n'));
    m_dialogs.alertAnswers = {1};

    m_server.answer(QStringLiteral("/update.json"), {200, fits});
    ASSERT_TRUE(checkAndWait(true));
    ASSERT_EQ(m_dialogs.alerts.size(), 1);
    EXPECT_EQ(m_dialogs.alerts[0].message, QStringLiteral("Vantelo 0.22.0 is available"));
    // Removed so the second check can show it writes nothing.
    m_settings.remove(lastUpdateCheck);

    m_server.answer(QStringLiteral("/update.json"), {200, tooBig});
    ASSERT_TRUE(checkAndWait(true));
    ASSERT_EQ(m_dialogs.alerts.size(), 2);
    EXPECT_EQ(m_dialogs.alerts[1].message, cantCheck);
    EXPECT_FALSE(m_settings.contains(lastUpdateCheck));
}

// A manifest that never ends, or that says up front it is larger than the limit: the check
// gives up and closes the connection at the limit or at the header, long before the stall
// limit, instead of reading on and throwing the bytes away; and at once, while the alert that
// says so is still up, not once the user has dismissed it.
TEST_F(UpdateCheck, AManifestBeyondItsLimitEndsTheTransfer)
{
    m_limits.manifestBytes = 64 * 1024;
    // A five-minute stall limit cannot end either case within the 20 s wait, so only the size
    // limit can.
    m_limits.manifestStall = std::chrono::minutes(5);
    struct Case {
        const char *name;
        TestHttpServer::Answer answer;
        qint64 sentAtMost; // of the body when the connection closed
    };
    const QByteArray piece(64 * 1024, ' ');
    // endless sends 64 KiB chunks for as long as they are taken; declared announces 100 MiB, sends
    // one byte and keeps the connection open, so at most that byte can have gone.
    const QList<Case> cases = {
        // The kernel's and the network thread's buffers hold some megabytes past the limit.
        {"endless", {200, piece, {}, -1, 0, -1, true}, 32 * 1024 * 1024},
        {"declared", {200, "{", {}, -1, 0, 100 * 1024 * 1024}, 1},
    };
    for (const Case &manifest : cases) {
        // The server clears its record for a path on each new request, so each case reads only its
        // own close.
        m_dialogs.alerts.clear();
        m_server.answer(QStringLiteral("/update.json"), manifest.answer);
        bool closedWhileAlertUp = false;
        // The hook set on whileAlertOpen waits in a nested loop, so the close must be seen while
        // the failure alert is still up.
        m_dialogs.whileAlertOpen = [this, &closedWhileAlertUp] {
            closedWhileAlertUp = waitAsAnAlert([this] { return m_server.sentWhenClosed(QStringLiteral("/update.json")).has_value(); });
        };
        ASSERT_TRUE(checkAndWait(true)) << manifest.name;
        ASSERT_EQ(m_dialogs.alerts.size(), 1) << manifest.name;
        EXPECT_EQ(m_dialogs.alerts[0].message, cantCheck) << manifest.name;
        ASSERT_TRUE(closedWhileAlertUp) << manifest.name << ": the connection is still open under the alert";
        EXPECT_LE(*m_server.sentWhenClosed(QStringLiteral("/update.json")), manifest.sentAtMost) << manifest.name;
    }
    EXPECT_FALSE(m_settings.contains(lastUpdateCheck));
}

TEST_F(UpdateCheck, TheOfferShowsAtMostFourThousandCharactersOfNotes)
{
    struct NotesCase {
        QByteArray notes;
        QString shown;
    };
    const QString emoji = QStringLiteral("\U0001F600");
    // Notes are cut to 4000 UTF-16 units, the ellipsis included: 4000 stay whole, and 100000
    // become 3999 plus the ellipsis. After 3998 letters come emoji of two units each; keeping 3999
    // would split the first, so the cut falls back to 3998 and the ellipsis.
    const QList<NotesCase> cases = {
        {QByteArray(4000, 'a'), QString(4000, QLatin1Char('a'))},
        {QByteArray(100000, 'a'), QString(3999, QLatin1Char('a')) + QStringLiteral("…")},
        // A cut inside a surrogate pair would leave half a character.
        {QByteArray(3998, 'a') + emoji.repeated(10).toUtf8(), QString(3998, QLatin1Char('a')) + QStringLiteral("…")},
    };
    for (const NotesCase &notes : cases) {
        m_dialogs.alerts.clear();
        // One Later per case, since each loop clears the recorded alerts and reuses the checker.
        m_dialogs.alertAnswers = {1};
        m_server.answer(QStringLiteral("/update.json"),
                        {200, manifest(QStringLiteral("0.22.0"), QUrl(QStringLiteral("https://x.example/a.zip")), notes.notes)});
        ASSERT_TRUE(checkAndWait(true));
        ASSERT_EQ(m_dialogs.alerts.size(), 1);
        EXPECT_EQ(m_dialogs.alerts[0].informativeText, QStringLiteral("You have 0.21.2.\n\n") + notes.shown
                                                           + QStringLiteral("\n\n") + closing)
            << notes.notes.size() << " bytes of notes";
    }
}

// A feed or a download whose server goes quiet: the manifest gives up after its stall limit,
// the download after its own, both before or after a first byte.
TEST_F(UpdateCheck, AServerThatStopsSendingIsGivenUpOn)
{
    m_limits.manifestStall = std::chrono::milliseconds(300);
    m_limits.downloadStall = std::chrono::milliseconds(500);
    const QByteArray body = "{\"version\": \"0.22.0\", \"url\": \"https://x.example/a.zip\"}";
    // sendAtMost counts header bytes too. With 0 the server sends nothing. The 60 bytes are the
    // status line (21), "Content-Length: 55" (20) and "Connection: close" (19), stopping before
    // the blank line that ends the head.
    for (const qsizetype sent : {qsizetype(0), qsizetype(60)}) {
        m_dialogs.alerts.clear();
        m_server.answer(QStringLiteral("/update.json"), {200, body, {}, sent});
        ASSERT_TRUE(checkAndWait(true)) << "the check answered after " << sent << " bytes";
        ASSERT_EQ(m_dialogs.alerts.size(), 1);
        EXPECT_EQ(m_dialogs.alerts[0].message, cantCheck);
    }

    // For the download, 200 bytes cover the 66-byte head and 134 bytes of the 100000-byte body, so
    // the stall comes after the first body bytes.
    for (const qsizetype sent : {qsizetype(0), qsizetype(200)}) {
        m_dialogs.alerts.clear();
        m_dialogs.alertAnswers = {0, 0}; // "Install and Relaunch"; "Hide"
        m_server.answer(QStringLiteral("/update.json"), {200, manifest(QStringLiteral("0.22.0"), m_server.url(QStringLiteral("/quiet.zip")))});
        m_server.answer(QStringLiteral("/quiet.zip"), {200, QByteArray(100000, 'z'), {}, sent});
        QSignalSpy handled(&checker(), &UpdateChecker::downloadHandled);
        checker().check(true);
        ASSERT_TRUE(handled.wait(20000)) << "the download ended after " << sent << " bytes";
        ASSERT_EQ(m_dialogs.alerts.size(), 3);
        EXPECT_EQ(m_dialogs.alerts[2].message, QStringLiteral("Update failed"));
        // The 500 ms downloadStall appears in the text as 0.5 seconds.
        EXPECT_EQ(m_dialogs.alerts[2].informativeText.toStdString(),
                  "Couldn’t download the update. The update server sent nothing for 0.5 seconds.");
    }
    EXPECT_TRUE(QDir(m_home.path(QStringLiteral("tmp"))).isEmpty()) << "no part of an archive is kept";
    EXPECT_EQ(m_quits, 0);
}

// A download that is, or says it is, larger than an update may be, or than the disk can take
// with room to spare: refused at its declared length before the body is read, or at the byte
// that passes the bound; the connection is closed and nothing of it is kept.
TEST_F(UpdateCheck, ADownloadBeyondItsBoundIsRefusedAndNothingIsKept)
{
    struct Case {
        const char *name;
        qint64 keepFreeBytes;
        TestHttpServer::Answer answer;
        qint64 sentAtMost; // of the body when the connection closed
        std::string text;
    };
    constexpr qint64 megabyte = 1024 * 1024;
    // With downloadBytes at one megabyte, endless must stop at the byte past it, with 32 MiB
    // allowed for buffering. declared must be refused by its 3 GiB Content-Length after at most
    // its 2 body bytes.
    const QList<Case> cases = {
        {"endless", 0, {200, QByteArray(64 * 1024, 'z'), {}, -1, 0, -1, true}, 32 * megabyte,
         "Couldn’t download the update. The update is larger than 1 MB."},
        {"declared", 0, {200, "PK", {}, -1, 0, 3 * 1024 * megabyte}, 2,
         "Couldn’t download the update. The update is larger than 1 MB."},
        {"no room kept free", std::numeric_limits<qint64>::max() / 2, {200, "PK", {}, -1, 0, 100000}, 2,
         "Couldn’t download the update. There is not enough free space on the disk."},
    };
    for (const Case &download : cases) {
        SCOPED_TRACE(download.name);
        m_limits.downloadBytes = megabyte;
        m_limits.keepFreeBytes = download.keepFreeBytes;
        // Dropped so checker() builds a new one with this case's limits.
        m_checker.reset();
        m_dialogs.alerts.clear();
        m_dialogs.alertAnswers = {0, 0}; // "Install and Relaunch"; "Hide"
        m_server.answer(QStringLiteral("/update.json"),
                        {200, manifest(QStringLiteral("0.22.0"), m_server.url(QStringLiteral("/big.zip")))});
        m_server.answer(QStringLiteral("/big.zip"), download.answer);
        QSignalSpy handled(&checker(), &UpdateChecker::downloadHandled);
        checker().check(true);
        ASSERT_TRUE(handled.wait(20000));

        ASSERT_EQ(m_dialogs.alerts.size(), 3);
        EXPECT_EQ(m_dialogs.alerts[2].message, QStringLiteral("Update failed"));
        EXPECT_EQ(m_dialogs.alerts[2].informativeText.toStdString(), download.text);
        // The close may come after the failure alert, so it is polled.
        ASSERT_TRUE(waitFor([this] { return m_server.sentWhenClosed(QStringLiteral("/big.zip")).has_value(); }))
            << "the connection is still open";
        EXPECT_LE(*m_server.sentWhenClosed(QStringLiteral("/big.zip")), download.sentAtMost);
        EXPECT_TRUE(QDir(m_home.path(QStringLiteral("tmp"))).isEmpty()) << "no part of the archive is kept";
    }
    EXPECT_EQ(m_quits, 0);
}

// A slow download that never pauses for long runs to its end, however long that takes: it is
// then installed, and refused here only because this checker has no release key.
TEST_F(UpdateCheck, ASlowDownloadThatKeepsSendingIsNotGivenUpOn)
{
    m_limits.downloadStall = std::chrono::milliseconds(2000);
    m_dialogs.alertAnswers = {0, 0}; // "Install and Relaunch"; "Hide"
    // The 10000 bytes go in ten pieces of (10000 + 9) / 10 = 1000 bytes, 300 ms apart: 3 s in all,
    // longer than the 2 s stall limit, yet no single gap reaches it.
    m_server.answer(QStringLiteral("/slow.zip"), {200, QByteArray(10000, 'z'), {}, -1, 300});
    m_server.answer(QStringLiteral("/update.json"),
                    {200, manifest(QStringLiteral("0.22.0"), m_server.url(QStringLiteral("/slow.zip")))});
    QSignalSpy handled(&checker(), &UpdateChecker::downloadHandled);
    checker().check(true);
    ASSERT_TRUE(handled.wait(20000)) << "the slow download ended";
    ASSERT_EQ(m_dialogs.alerts.size(), 3);
    EXPECT_EQ(m_dialogs.alerts[2].informativeText.toStdString(),
              "The downloaded app is not signed by the same developer, so it was not installed.");
}

// Requests for any host other than this computer reach the test server as a proxy, so a redirect
// that is followed shows in its record.
class ProxyThroughServer {
public:
    // The proxy port is the server's own, taken from a URL with an empty path.
    explicit ProxyThroughServer(const TestHttpServer &server)
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(server.url({}).port())));
    }
    // The proxy is application-wide, so it is removed when the test ends.
    ~ProxyThroughServer() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
};

struct RedirectCase {
    const char *name;
    const char *feedLocation;     // where /update.json sends the updater; empty: it answers
    const char *downloadLocation; // where /Vantelo.zip sends it
    QStringList requests;
    QString lastAlert;            // informative text of the last alert
};

void PrintTo(const RedirectCase &redirect, std::ostream *out) { *out << redirect.name; }

class UpdateRedirect : public UpdateServerTest, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(UpdateRedirect, FollowsOnlyToAllowedAddresses)
{
    const RedirectCase &redirect = GetParam();
    ProxyThroughServer proxy(m_server);
    const QByteArray offered = manifest(QStringLiteral("0.22.0"), m_server.url(QStringLiteral("/Vantelo.zip")));
    // /update.json redirects to feedLocation; /moved.json and the full-address keys supply a
    // manifest and an archive, so any redirect that is followed succeeds and shows up in
    // requests().
    m_server.answer(QStringLiteral("/update.json"), {302, {}, redirect.feedLocation});
    m_server.answer(QStringLiteral("/moved.json"), {200, offered});
    // Requests for other hosts arrive through the proxy with their whole address as the path,
    // hence keys that are full URLs.
    m_server.answer(QStringLiteral("http://192.0.2.2/update.json"), {200, offered});
    m_server.answer(QStringLiteral("/Vantelo.zip"), {302, {}, redirect.downloadLocation});
    m_server.answer(QStringLiteral("http://192.0.2.2/Vantelo.zip"), {200, "PK"});
    m_dialogs.alertAnswers = {0, 0}; // "Install and Relaunch"; "Hide"
    QSignalSpy handled(&checker(), &UpdateChecker::downloadHandled);

    ASSERT_TRUE(checkAndWait(true));
    // More than two requests means a download was tried; its downloadHandled may already have come
    // during checkAndWait, so the count is checked before waiting.
    if (redirect.requests.size() > 2) {
        ASSERT_TRUE(handled.count() > 0 || handled.wait(20000));
    }

    EXPECT_EQ(m_server.requests(), redirect.requests);
    ASSERT_FALSE(m_dialogs.alerts.isEmpty());
    EXPECT_EQ(m_dialogs.alerts.last().informativeText.toStdString(), redirect.lastAlert.toStdString());
    EXPECT_EQ(m_quits, 0);
}

const QString refusedDownload =
    QStringLiteral("Couldn’t download the update. Its address is neither HTTPS nor on this computer.");

// A feed redirected to plain HTTP elsewhere or to another scheme is not followed, and the check
// fails with the unreachable text. A download redirected elsewhere is refused after /Vantelo.zip.
// A relative redirect stays on this computer and is followed; /moved.zip has no answer, so its 404
// ends in the bare text.
INSTANTIATE_TEST_SUITE_P(Table, UpdateRedirect, ::testing::Values(
    RedirectCase{"FeedToPlainHttpElsewhere", "http://192.0.2.2/update.json", "",
                 {QStringLiteral("/update.json")}, unreachable},
    RedirectCase{"FeedToAnotherScheme", "ftp://127.0.0.1/update.json", "",
                 {QStringLiteral("/update.json")}, unreachable},
    RedirectCase{"DownloadToPlainHttpElsewhere", "/moved.json", "http://192.0.2.2/Vantelo.zip",
                 {QStringLiteral("/update.json"), QStringLiteral("/moved.json"), QStringLiteral("/Vantelo.zip")},
                 refusedDownload},
    RedirectCase{"WithinThisComputerIsFollowed", "/moved.json", "/moved.zip",
                 {QStringLiteral("/update.json"), QStringLiteral("/moved.json"), QStringLiteral("/Vantelo.zip"),
                  QStringLiteral("/moved.zip")},
                 QStringLiteral("Couldn’t download the update. ")}));

} // namespace
