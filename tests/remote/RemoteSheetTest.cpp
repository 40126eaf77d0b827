// The remote sheet in the control window, offscreen on an engine of fakes: the switch starts and
// stops the remote, the QR code on screen reads back as the address the sheet shows, "New Code"
// changes both, and Return closes the sheet.
#include "ControlWindowLoader.h"
#include "EngineFixture.h"
#include "MenuModel.h"
#include "QrImageProvider.h"
#include "RemoteServer.h"
#include "ZbarDecoder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

QGuiApplication &guiApplication()
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        QQuickStyle::setStyle(QStringLiteral("Fusion")); // as the program does
        static int argc = 1;
        static char name[] = "remote-sheet-test";
        static char *argv[] = {name, nullptr};
        // A QApplication, as the program has: with Qt Widgets linked, QTest's mouse and key
        // helpers take the application for one.
        return new QApplication(argc, argv); // kept for the whole test process
    }();
    return *app;
}

class RemoteSheetTest : public ::testing::Test {
protected:
    RemoteSheetTest()
    {
        fixture.remote.address = QStringLiteral("192.168.1.20");
        engine = &fixture.make();
        menus = std::make_unique<MenuModel>(*engine, ControlWindowLoader::quietActions());
        qml.addImageProvider(QString::fromLatin1(QrImageProvider::name), new QrImageProvider);
        window = ControlWindowLoader::load(qml, *engine, *menus);
    }

    // The window again, on a new engine whose remote is `server`.
    void rebuildOn(RemoteServerControl &server)
    {
        window.reset();
        menus.reset();
        EngineServices services = fixture.services();
        services.remote = &server;
        fixture.engine = std::make_unique<PlayerEngine>(services);
        engine = fixture.engine.get();
        menus = std::make_unique<MenuModel>(*engine, ControlWindowLoader::quietActions());
        window = ControlWindowLoader::load(qml, *engine, *menus);
        RemoteSheetTest::SetUp();
    }

    void SetUp() override
    {
        ASSERT_TRUE(window);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QQuickItem *item(const char *name) const
    {
        auto *found = window->findChild<QQuickItem *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QObject *sheet() const { return window->findChild<QObject *>(QStringLiteral("remoteSheet")); }

    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible() && found->width() > 0;
    }

    void click(const char *name)
    {
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    void openSheet()
    {
        engine->setShowRemoteSheet(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return sheet()->property("opened").toBool(); }, 30000));
    }

    // What a phone reads off the window while the QR code is on screen.
    QString scannedAddress()
    {
        QQuickItem *code = item("remoteQrCode");
        if (!code || !QTest::qWaitFor([code] { return code->property("status").toInt() == 1; /* Image.Ready */ }, 30000))
            return {};
        QTest::qWait(50); // one frame, so the grab shows the new picture
        return ZbarDecoder::decode(window->grabWindow());
    }

    struct GuiFirst {
        GuiFirst() { guiApplication(); }
    } gui;
    EngineFixture fixture;
    PlayerEngine *engine = nullptr;
    std::unique_ptr<MenuModel> menus;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(RemoteSheetTest, OffTheSheetOffersOnlyTheSwitch)
{
    openSheet();
    EXPECT_TRUE(shown("remoteOffText"));
    EXPECT_FALSE(shown("remoteQrPlate"));
    EXPECT_FALSE(shown("remoteAddress"));
    EXPECT_FALSE(shown("remoteCode"));
}

TEST_F(RemoteSheetTest, SwitchingOnShowsAScannableAddressAndTheCode)
{
    openSheet();
    click("remoteSwitch");
    EXPECT_TRUE(engine->remoteEnabled());
    EXPECT_EQ(fixture.remote.starts, 1);
    EXPECT_EQ(fixture.remote.code, engine->remoteCode());

    const QString expected = QStringLiteral("http://192.168.1.20:8090/?code=") + engine->remoteCode();
    ASSERT_EQ(engine->remoteURL(), expected);
    EXPECT_FALSE(shown("remoteOffText"));
    EXPECT_EQ(item("remoteAddress")->property("text").toString(), expected);
    EXPECT_EQ(item("remoteCode")->property("text").toString(), engine->remoteCode());
    EXPECT_EQ(scannedAddress(), expected);

    click("remoteSwitch");
    EXPECT_FALSE(engine->remoteEnabled());
    EXPECT_EQ(fixture.remote.stops, 1);
    EXPECT_TRUE(shown("remoteOffText"));
}

TEST_F(RemoteSheetTest, NewCodeReplacesTheCodeOnScreenAndInTheQrCode)
{
    engine->setRemoteEnabled(true);
    openSheet();
    const QString oldCode = engine->remoteCode();
    // Codes are drawn at random: a few presses make a repeat of the old one vanishingly unlikely.
    for (int i = 0; i < 3 && engine->remoteCode() == oldCode; ++i)
        click("newCodeButton");
    ASSERT_NE(engine->remoteCode(), oldCode);
    EXPECT_EQ(fixture.remote.codeUpdates.last(), engine->remoteCode());
    EXPECT_EQ(item("remoteCode")->property("text").toString(), engine->remoteCode());
    EXPECT_EQ(scannedAddress(), engine->remoteURL());
}

TEST_F(RemoteSheetTest, WithoutAnAddressTheHostIsLocalhost)
{
    fixture.remote.address.clear();
    engine->setRemoteEnabled(true);
    openSheet();
    const QString expected = QStringLiteral("http://localhost:8090/?code=") + engine->remoteCode();
    EXPECT_EQ(item("remoteAddress")->property("text").toString(), expected);
    EXPECT_EQ(scannedAddress(), expected);
}

TEST_F(RemoteSheetTest, ReturnAndDoneCloseTheSheet)
{
    openSheet();
    click("remoteSwitch"); // the focus may sit on the switch: Return still means "Done"
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_FALSE(engine->showRemoteSheet());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sheet()->property("visible").toBool(); }, 30000));

    openSheet();
    click("remoteDoneButton");
    EXPECT_FALSE(engine->showRemoteSheet());
    EXPECT_TRUE(engine->remoteEnabled()); // closing leaves the remote as it was
}

// The real server, on a port another program holds.
class RemoteSheetBusyPortTest : public RemoteSheetTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
        server = std::make_unique<RemoteServer>(QHostAddress::LocalHost, taken.serverPort());
        rebuildOn(*server);
    }
    ~RemoteSheetBusyPortTest() override
    {
        // The window reads the engine and the engine its server: both go before the server.
        window.reset();
        menus.reset();
        fixture.engine.reset();
    }

    QTcpServer taken;
    std::unique_ptr<RemoteServer> server;
};

TEST_F(RemoteSheetBusyPortTest, WhileThePortIsTakenTheSheetSaysSoInsteadOfTheAddress)
{
    QObject *remoteButton = window->findChild<QObject *>(QStringLiteral("phoneRemoteButton"));
    ASSERT_NE(remoteButton, nullptr);
    const QVariant offSymbol = remoteButton->property("symbol");
    openSheet();
    click("remoteSwitch");
    EXPECT_TRUE(engine->remoteEnabled()) << "the switch stays on";
    EXPECT_EQ(server->listeningPort(), 0);

    EXPECT_TRUE(shown("remoteFailureText"));
    EXPECT_EQ(item("remoteFailureText")->property("text").toString(),
              QStringLiteral("Phone remote couldn’t start (port 8090 busy?)"));
    EXPECT_FALSE(shown("remoteQrPlate"));
    EXPECT_FALSE(shown("remoteAddress"));
    EXPECT_FALSE(shown("remoteCode"));
    EXPECT_EQ(remoteButton->property("symbol"), offSymbol) << "the toolbar does not show the remote as running";

    // Once the port is free, switching off and on again starts it, and the sheet shows the address.
    taken.close();
    click("remoteSwitch");
    click("remoteSwitch");
    EXPECT_NE(server->listeningPort(), 0);
    EXPECT_FALSE(shown("remoteFailureText"));
    EXPECT_TRUE(shown("remoteAddress"));
    EXPECT_NE(remoteButton->property("symbol"), offSymbol);
}

} // namespace
