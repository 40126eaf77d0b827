// A card's live preview shows the frame the output window shows: one real player on a clip of
// one colour per second, its preview window live on the virtual display, and a track card in a
// window of its own; the pixels of both are read back paused at three times and while playing.
#include "EngineFixture.h"
#include "GstPlayerFactory.h"
#include "OutputQml.h"
#include "QmlWindowFixture.h"
#include "QuickOutputDisplayFactory.h"
#include "TestDisplay.h"

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

constexpr char cardQml[] = R"(
import QtQuick
import Vantelo.Control
Window {
    id: root
    required property QtObject testEngine
    required property QtObject testTrack
    width: 340; height: 340; visible: true
    color: "#1e1e1e"
    TrackCard { objectName: "card"; x: 10; y: 10; width: 320; engine: root.testEngine; track: root.testTrack; position: 0 }
}
)";

// The colour of the clip at a time, by name.
std::string colourName(QColor c)
{
    if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
        return "red";
    if (c.green() > 180 && c.red() < 80 && c.blue() < 80)
        return "green";
    if (c.blue() > 180 && c.red() < 80 && c.green() < 80)
        return "blue";
    return "rgb(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")";
}

// The colour in the middle of `item` as its window shows it now.
QColor shownAt(QQuickWindow *window, QQuickItem *item)
{
    const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const qreal ratio = window->effectiveDevicePixelRatio();
    return image.pixelColor(int(centre.x() * ratio), int(centre.y() * ratio));
}

class PreviewFramesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_WINDOWS();
        OutputQml::registerTypes();
        EngineServices services = fixture.services();
        services.players = &players;
        services.displays = &displays;
        fixture.engine = std::make_unique<PlayerEngine>(services);
        engine = fixture.engine.get();
        engine->setPreviewMode(true);
        engine->setPreviewCount(1);
        engine->refreshTargets();
        engine->addVideos({QUrl::fromLocalFile(QStringLiteral(VANTELO_CLIPS_DIR "/colours-320x180-3s.mp4"))});
        ASSERT_EQ(engine->tracks().size(), 1);
        track = engine->tracks().first();
        ASSERT_TRUE(track->resolved()) << "the video is on the preview window";
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return track->player() && track->player()->status() == MediaPlayer::Status::ready;
        }, 20000));
        engine->setScreensLive(true);

        QQmlComponent component(&qml);
        component.setData(cardQml, QUrl::fromLocalFile(QStringLiteral("/preview-frames-test/Card.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        cardWindow.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("testEngine"), QVariant::fromValue<QObject *>(engine)},
             {QStringLiteral("testTrack"), QVariant::fromValue<QObject *>(track)}})));
        ASSERT_TRUE(cardWindow);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cardWindow.get()));
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->title() == QStringLiteral("Window 1 \u2014 Preview"))
                outputWindow = qobject_cast<QQuickWindow *>(window);
        }
        ASSERT_NE(outputWindow, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(outputWindow));
        // The card's view loads asynchronously.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            cardPicture = findItem(cardWindow->contentItem(), QStringLiteral("previewView"));
            return cardPicture != nullptr;
        }, 30000));
        outputPicture = findItem(outputWindow->contentItem(), QStringLiteral("videoView"));
        ASSERT_NE(outputPicture, nullptr);
    }

    void TearDown() override
    {
        cardWindow.reset();
        if (engine)
            engine->shutdown();
    }

    static QQuickItem *findItem(QQuickItem *within, const QString &name)
    {
        return qobject_cast<QQuickItem *>(findNamed(within, name));
    }

    // Waits until both pictures show `colour`; says what each showed last.
    ::testing::AssertionResult bothShow(const std::string &colour)
    {
        std::string card, output;
        const bool same = QTest::qWaitFor([&] {
            card = colourName(shownAt(cardWindow.get(), cardPicture));
            output = colourName(shownAt(outputWindow, outputPicture));
            return card == colour && output == colour;
        }, 30000);
        if (same)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "card " << card << ", output window " << output << ", wanted " << colour;
    }

    // The GUI application has to come before the fixture, which would make a plain one.
    struct GuiFirst {
        GuiFirst() { windowTestApp(); }
    } gui;
    EngineFixture fixture;
    GstPlayerFactory players{GstPlayer::AudioOutput::none};
    QuickOutputDisplayFactory displays;
    PlayerEngine *engine = nullptr;
    VideoTrack *track = nullptr;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> cardWindow;
    QQuickWindow *outputWindow = nullptr;
    QQuickItem *cardPicture = nullptr;
    QQuickItem *outputPicture = nullptr;
};

TEST_F(PreviewFramesTest, CardShowsTheFrameOfTheOutputWindow)
{
    const std::pair<double, std::string> stops[] = {{0.5, "red"}, {1.5, "green"}, {2.5, "blue"}, {0.2, "red"}};
    for (const auto &[seconds, colour] : stops) {
        engine->seekTo(seconds);
        EXPECT_TRUE(bothShow(colour)) << "paused at " << seconds << " s";
    }

    // Playing from the first second into the second: the card follows the window.
    engine->seekTo(0.8);
    ASSERT_TRUE(bothShow("red"));
    engine->play();
    EXPECT_TRUE(bothShow("green")) << "while playing";
    engine->pause();
}

} // namespace
