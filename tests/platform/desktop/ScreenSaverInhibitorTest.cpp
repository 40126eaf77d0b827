// The screensaver inhibition over a private D-Bus session bus with a stand-in for the desktop's
// screensaver service: what is asked, that the cookie is given back, and silence without one.
#include "DBusScreenSaverInhibitor.h"
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reuses any existing application, otherwise builds one that lives for the whole process; argc and
// argv are static because the application keeps referring to them.
QCoreApplication &application()
{
    if (QCoreApplication *existing = QCoreApplication::instance())
        return *existing;
    static int argc = 1;
    static char name[] = "screensaver-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Exported with ExportAllSlots; it records who asked and why, the cookies it handed out and the
// cookies given back.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        applications.append(application);
        reasons.append(reason);
        granted.append(nextCookie);
        // Post-increment: the first call returns 41, the next 42.
        return nextCookie++;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }

public:
    QStringList applications;
    QStringList reasons;
    QList<uint> granted;
    QList<uint> released;
    uint nextCookie = 41;
};

class ScreenSaverInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        bus = std::make_unique<PrivateBus>();
        if (bus->address.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not available";
        service = bus->connect(QStringLiteral("service"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        client = bus->connect(QStringLiteral("client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    std::unique_ptr<PrivateBus> bus;
    FakeScreenSaver screenSaver;
    QDBusConnection service{QString()};
    QDBusConnection client{QString()};
};

TEST_F(ScreenSaverInhibitorTest, HoldsWhileWantedAndGivesTheCookieBack)
{
    DBusScreenSaverInhibitor inhibitor(client);
    inhibitor.setInhibited(true);
    // Asking twice must still send only one Inhibit call.
    inhibitor.setInhibited(true);
    // The cookie comes back asynchronously, so isHeld turns true only once the reply has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.isHeld(); }, 30000));
    EXPECT_EQ(screenSaver.applications, QStringList{QStringLiteral("Vantelo")}) << "asked once";
    EXPECT_FALSE(screenSaver.reasons.value(0).isEmpty());

    inhibitor.setInhibited(false);
    // isHeld turns false at once, before the release reaches the service.
    EXPECT_FALSE(inhibitor.isHeld());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screenSaver.released.isEmpty(); }, 30000));
    // The one cookie handed out, 41, is the one given back.
    EXPECT_EQ(screenSaver.released, screenSaver.granted);
}

TEST_F(ScreenSaverInhibitorTest, ReleasesACookieThatArrivesAfterTheWishChanged)
{
    DBusScreenSaverInhibitor inhibitor(client);
    inhibitor.setInhibited(true);
    // The wish ends before the reply arrives, yet the cookie that then arrives is still given
    // back.
    inhibitor.setInhibited(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screenSaver.released.isEmpty(); }, 30000));
    EXPECT_EQ(screenSaver.released, screenSaver.granted);
    EXPECT_FALSE(inhibitor.isHeld());

    // Wanted again while the first answer is still on its way: the answer is kept.
    inhibitor.setInhibited(true);
    inhibitor.setInhibited(false);
    // true, false and true before the reply: only one new Inhibit is sent and its cookie, 42, is
    // kept, so granted holds two cookies while released still holds only 41.
    inhibitor.setInhibited(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.isHeld(); }, 30000));
    EXPECT_EQ(screenSaver.granted.size(), 2);
    EXPECT_EQ(screenSaver.released.size(), 1);
}

TEST_F(ScreenSaverInhibitorTest, GoingAwayReleases)
{
    {
        // The inhibitor ends with this scope while it holds a cookie, and its destruction gives
        // the cookie back.
        DBusScreenSaverInhibitor inhibitor(client);
        inhibitor.setInhibited(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.isHeld(); }, 30000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screenSaver.released.isEmpty(); }, 30000));
    EXPECT_EQ(screenSaver.released, screenSaver.granted);
}

TEST_F(ScreenSaverInhibitorTest, QuietWithoutAServiceOrABus)
{
    // Without the name the Inhibit call fails, so no cookie is ever held.
    service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    DBusScreenSaverInhibitor noService(client);
    noService.setInhibited(true);
    // Gives the failed call time to come back before checking.
    QTest::qWait(300);
    EXPECT_FALSE(noService.isHeld());
    noService.setInhibited(false);

    // A connection to a socket that does not exist never connects, so no call is made at all.
    DBusScreenSaverInhibitor noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                                 QStringLiteral("nowhere")));
    noBus.setInhibited(true);
    noBus.setInhibited(false);
    EXPECT_FALSE(noBus.isHeld());
    EXPECT_TRUE(screenSaver.granted.isEmpty());
}

} // namespace

#include "ScreenSaverInhibitorTest.moc"
