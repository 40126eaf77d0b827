// Revealing a file over a private session bus with a stand-in file manager: the call carries the
// file's URI; without a file manager, or without a bus, the folder is opened instead.
#include "DBusFileRevealer.h"
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrl>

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
    static char name[] = "file-revealer-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Exported with ExportAllSlots, so ShowItems answers the FileManager1 call over the bus and
// records each call's URIs and startup id.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.append(uris);
        startupIds.append(startupId);
    }

public:
    QList<QStringList> shown;
    QStringList startupIds;
};

// Catches what would go to the desktop's default handler.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Routes every file URL that QDesktopServices would open to open(), so the folder fallback is
    // recorded instead of reaching the desktop; the destructor removes the route.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class FileRevealerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        bus = std::make_unique<PrivateBus>();
        // PrivateBus leaves the address empty when dbus-daemon is missing or did not print an
        // address.
        if (bus->address.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not available";
        service = bus->connect(QStringLiteral("service"));
        ASSERT_TRUE(service.isConnected());
        // The object is registered before the well-known name is claimed, so a call by name finds
        // the object.
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        // A second connection of its own, so the revealer's call really travels through the
        // daemon.
        client = bus->connect(QStringLiteral("client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override
    {
        // Connections are named, and the next test opens them again under the same names.
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    std::unique_ptr<PrivateBus> bus;
    FakeFileManager fileManager;
    OpenedUrls opened;
    // Placeholders without a bus until SetUp assigns the real connections.
    QDBusConnection service{QString()};
    QDBusConnection client{QString()};
};

TEST_F(FileRevealerTest, AsksTheFileManagerWithTheFilesUri)
{
    DBusFileRevealer revealer(client);
    QSignalSpy revealed(&revealer, &DBusFileRevealer::revealed);
    // Characters that a URI must encode, and that a shell would read.
    const QString file = QStringLiteral("/media/show/name #1 100% done; $(x).mp4");
    revealer.reveal(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return revealed.count() == 1; }, 30000));
    // The signal's second argument is true when the file manager answered the call.
    EXPECT_TRUE(revealed.first().at(1).toBool());
    ASSERT_EQ(fileManager.shown.size(), 1);
    ASSERT_EQ(fileManager.shown.first().size(), 1);
    const QUrl sent(fileManager.shown.first().first());
    EXPECT_EQ(sent.toLocalFile(), file);
    EXPECT_EQ(fileManager.shown.first().first(),
              QStringLiteral("file:///media/show/name%20%231%20100%25%20done;%20$(x).mp4"));
    // With a file manager answering, nothing falls back to opening the folder.
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(FileRevealerTest, OpensTheFolderWhenNoFileManagerAnswers)
{
    // With the name gone the call fails, so the revealer reports false and opens the file's parent
    // folder.
    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    DBusFileRevealer noService(client);
    QSignalSpy revealed(&noService, &DBusFileRevealer::revealed);
    noService.reveal(QStringLiteral("/media/show/clip.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return revealed.count() == 1; }, 30000));
    EXPECT_FALSE(revealed.first().at(1).toBool());
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/media/show"))});

    // A connection to a socket that does not exist never connects, and the revealer still falls
    // back to the folder.
    DBusFileRevealer noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                         QStringLiteral("nowhere")));
    noBus.reveal(QStringLiteral("/tmp/other/clip.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.urls.size() == 2; }, 30000));
    EXPECT_EQ(opened.urls.last(), QUrl::fromLocalFile(QStringLiteral("/tmp/other")));
    EXPECT_TRUE(fileManager.shown.isEmpty());
}

} // namespace

#include "FileRevealerTest.moc"
