// The update check and download against a server on 127.0.0.1: the manifest rules, the alerts
// with their exact texts, and when "lastUpdateCheck" is written.
#include "MemorySettingsStore.h"
#include "ScriptedDialogs.h"
#include "SettingsRead.h"
#include "TestHttpServer.h"
#include "UpdateChecker.h"
#include "UpdateFixture.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace UpdateTest;

const QString cantCheck = QStringLiteral("Can’t check for updates");
const QString unreachable = QStringLiteral("The update server is not reachable right now. Check the internet connection "
                                           "and try again later.");
const QString lastUpdateCheck = QStringLiteral("lastUpdateCheck");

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

class UpdateCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    UpdateChecker &checker()
    {
        if (!m_checker) {
            m_settings.setValue(QStringLiteral("updateFeedURL"), m_server.url(QStringLiteral("/update.json")).toString());
            m_checker = std::make_unique<UpdateChecker>(UpdateChecker::Context{
                &m_dialogs, &m_settings, m_home.places({}), 0, UpdateSignature({}), [this] { ++m_quits; },
                [](const QUrl &) {}});
        }
        return *m_checker;
    }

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
    std::unique_ptr<UpdateChecker> m_checker;
    int m_quits = 0;
};

TEST_P(UpdateCheck, AnswersTheManifest)
{
    const CheckCase &check = GetParam();
    m_server.answer(QStringLiteral("/update.json"), {check.status, check.body});
    m_dialogs.alertAnswers = {1}; // "Later" on an offer
    const double before = double(QDateTime::currentSecsSinceEpoch());

    ASSERT_TRUE(checkAndWait(check.userInitiated));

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
const QString closing = QStringLiteral("The app will quit, update and reopen. Your open session is saved first.");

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

TEST_F(UpdateCheck, UnreachableServerAutomaticStaysSilentAndChecksAgainNextTime)
{
    m_settings.setValue(QStringLiteral("updateFeedURL"), QStringLiteral("http://127.0.0.1:1/update.json"));
    m_checker = std::make_unique<UpdateChecker>(UpdateChecker::Context{
        &m_dialogs, &m_settings, m_home.places({}), 0, UpdateSignature({}), [] {}, [](const QUrl &) {}});
    ASSERT_TRUE(checkAndWait(false));
    EXPECT_TRUE(m_dialogs.alerts.isEmpty());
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

    m_settings.setValue(QStringLiteral("updateFeedURL"), QStringLiteral("http://updates.example.org/update.json"));
    m_checker = std::make_unique<UpdateChecker>(UpdateChecker::Context{
        &m_dialogs, &m_settings, m_home.places({}), 0, UpdateSignature({}), [] {}, [](const QUrl &) {}});
    ASSERT_TRUE(checkAndWait(true));
    ASSERT_EQ(m_dialogs.alerts.size(), 1);
    EXPECT_EQ(m_dialogs.alerts[0].message, cantCheck);
}

TEST_F(UpdateCheck, DownloadAnsweredWithAnErrorStatusFailsWithTheBareText)
{
    m_server.answer(QStringLiteral("/update.json"),
                    {200, "{\"version\": \"0.22.0\", \"url\": \"" + m_server.url(QStringLiteral("/gone.zip")).toEncoded() + "\"}"});
    m_dialogs.alertAnswers = {0, 0}; // "Install and Relaunch", then "Hide" at once
    QSignalSpy handled(&checker(), &UpdateChecker::downloadHandled);
    checker().check(true);
    ASSERT_TRUE(handled.wait(20000));

    EXPECT_EQ(m_server.requests(), (QStringList{QStringLiteral("/update.json"), QStringLiteral("/gone.zip")}));
    ASSERT_EQ(m_dialogs.alerts.size(), 3);
    EXPECT_EQ(m_dialogs.alerts[1].message, QStringLiteral("Downloading update…"));
    EXPECT_EQ(m_dialogs.alerts[1].informativeText, QStringLiteral("This takes a few seconds."));
    EXPECT_EQ(m_dialogs.alerts[1].buttons, QStringList{QStringLiteral("Hide")});
    EXPECT_EQ(m_dialogs.alerts[2].message, QStringLiteral("Update failed"));
    EXPECT_EQ(m_dialogs.alerts[2].informativeText.toStdString(), "Couldn’t download the update. ");
    EXPECT_EQ(m_dialogs.closedAlerts, 1) << "the progress alert is closed when the download ends";
    EXPECT_EQ(m_quits, 0);
}

TEST_F(UpdateCheck, LaterAndADownloadAddressThatIsNotAllowedDownloadNothing)
{
    m_server.answer(QStringLiteral("/update.json"),
                    {200, R"({"version": "0.22.0", "url": "http://updates.example.org/Vantelo.zip"})"});
    m_dialogs.alertAnswers = {1, 0};
    ASSERT_TRUE(checkAndWait(true));
    ASSERT_TRUE(checkAndWait(true));
    QTest::qWait(100);
    EXPECT_EQ(m_server.requests().size(), 2) << "only the manifest, twice";
    EXPECT_EQ(m_dialogs.alerts.size(), 2) << "two offers and no download";
}

} // namespace
