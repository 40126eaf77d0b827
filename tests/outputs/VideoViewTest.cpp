// VideoView on its own, as the control window's live previews use it: imported into a QML
// engine of their own, fed by a player, with the layers sized for every scaling mode.
#include "WindowTestSupport.h"

#include "GstPtr.h"
#include "MediaRuntime.h"
#include "OutputQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVideoSink>

#include <gst/gst.h>

#include <cmath>
#include <memory>

namespace {

class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_WINDOWS();
        // Called before the component is built, since the component's source imports
        // Vantelo.Output.
        OutputQml::registerTypes();
        view = std::make_unique<QQuickView>();
        // With SizeRootObjectToView the root Item follows the view's size, so after the resize it
        // is 340 by 200 and the preview keeps a 10-pixel margin on its left and top.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view->engine());
        // The data is given inline; the URL only serves as the component's location and no file is
        // read from it.
        component.setData("import QtQuick\n"
                          "import Vantelo.Output\n"
                          "Item { VideoView { objectName: \"preview\"; x: 10; y: 10; width: 320; height: 180 } }\n",
                          QUrl::fromLocalFile(QStringLiteral("/card/Card.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_NE(root, nullptr) << component.errorString().toStdString();
        // Hands the already created root to the view so it becomes the scene shown in the window.
        view->setContent(QUrl(), &component, root);
        view->resize(340, 200);
        videoView = root->findChild<QQuickItem *>(QStringLiteral("preview"));
        ASSERT_NE(videoView, nullptr);
    }

    // Looks up a named child layer inside the VideoView and returns nullptr when there is none.
    QQuickItem *layer(const char *name) const { return videoView->findChild<QQuickItem *>(QString::fromLatin1(name)); }

    std::unique_ptr<QQuickView> view;
    QQuickItem *videoView = nullptr;
    // The player only carries a frame hub; each test publishes the frames itself.
    StillPlayer player;
};

TEST_F(VideoViewTest, ShowsThePlayerInAnotherEngine)
{
    videoView->setProperty("source", QVariant::fromValue<QObject *>(&player));
    // Sample points trace into the preview: window x 30 is preview x 20, in the red left half;
    // window x 310 is preview x 300, in the blue right half; y 100 is preview y 90, between the
    // bands.
    videoView->setProperty("scaling", QStringLiteral("fill"));
    // Published before the window is shown, so the preview must pick up a frame the hub already
    // holds.
    publish(player.hub, testPicture());
    view->show();
    ASSERT_TRUE(waitUntilExposed(view.get()));
    QImage image;
    // The first frame arrives asynchronously, so the window is grabbed again until both colours
    // appear or 30 seconds pass.
    const bool shown = QTest::qWaitFor([&] {
        image = grab(view.get());
        return near(image.pixelColor(30, 100), QColor(255, 0, 0)) && near(image.pixelColor(310, 100), QColor(0, 0, 255));
    }, 30000);
    EXPECT_TRUE(shown) << describe(image.pixelColor(30, 100)) << " " << describe(image.pixelColor(310, 100));
    // Window x 5 lies left of the preview's x 10, so the picture must not show there.
    EXPECT_TRUE(near(image.pixelColor(5, 100), QColor(255, 255, 255)))
        << "the cropped picture stays within the view: " << describe(image.pixelColor(5, 100));
}

TEST_F(VideoViewTest, BackdropReachesPastEveryEdgeAndBlursByTheHeight)
{
    videoView->setProperty("scaling", QStringLiteral("blurFill"));
    videoView->setSize(QSizeF(1920, 1080));
    QQuickItem *backdrop = layer("backdrop");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->isVisible());
    EXPECT_TRUE(layer("dim")->isVisible());
    // The backdrop reaches 115.2 past every edge: width 1920 + 2 × 115.2 = 2150.4 and height 1080
    // + 2 × 115.2 = 1310.4.
    EXPECT_NEAR(backdrop->x(), -115.2, 1e-9);
    EXPECT_NEAR(backdrop->y(), -115.2, 1e-9);
    EXPECT_NEAR(backdrop->width(), 2150.4, 1e-9);
    EXPECT_NEAR(backdrop->height(), 1310.4, 1e-9);
    // The radius follows the height: 1080 / 16 = 67.5.
    EXPECT_NEAR(videoView->property("blurRadius").toDouble(), 67.5, 1e-9);
    EXPECT_TRUE(videoView->property("clip").toBool()) << "the enlarged backdrop is cut at the view's edges";

    videoView->setSize(QSizeF(142, 80));
    // At height 80 the same rule gives 80 / 16 = 5, which is raised to the floor of 6.
    EXPECT_EQ(videoView->property("blurRadius").toDouble(), 6.0) << "never below 6";

    // Any mode other than blurFill hides both extra layers.
    videoView->setProperty("scaling", QStringLiteral("fit"));
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_FALSE(layer("dim")->isVisible());
}

// A decoded frame far larger than the view reaches it at the view's size in device pixels, so a
// large video costs its views no more than their size; the view growing gets the held frame
// again, larger, without a new frame from the player.
TEST_F(VideoViewTest, TakesFramesAtItsOwnSize)
{
    // GStreamer must be running before the caps, buffer and sample below are made.
    ASSERT_TRUE(MediaRuntime::ensureInitialized());
    videoView->setProperty("source", QVariant::fromValue<QObject *>(&player));
    view->show();
    ASSERT_TRUE(waitUntilExposed(view.get()));
    // The picture layer's sink receives the frames the view actually shows, so its frame size
    // tells what size the view asked for.
    auto *picture = videoView->findChild<QQuickItem *>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    auto *sink = picture->property("videoSink").value<QVideoSink *>();
    ASSERT_NE(sink, nullptr);

    const int width = 1280, height = 720;
    GstMiniPtr<GstCaps> caps(gst_caps_from_string("video/x-raw,format=BGRx,width=1280,height=720,framerate=30/1"));
    // BGRx uses 4 bytes per pixel, so 1280 × 720 × 4 = 3,686,400 bytes; the gsize cast makes the
    // product in the wide type.
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, gsize(width) * height * 4, nullptr);
    gst_buffer_memset(buffer, 0, 0x80, gsize(width) * height * 4);
    // A PTS of one second is 1,000,000 microseconds, the start time checked at the end.
    GST_BUFFER_PTS(buffer) = GST_SECOND;
    GstMiniPtr<GstSample> decoded(gst_sample_new(buffer, caps.get(), nullptr, nullptr));
    // The sample holds its own reference to the buffer, so the local reference is dropped here.
    gst_buffer_unref(buffer);
    player.hub.publishSample(decoded.get(), -1, true);

    // The expected sizes are in device pixels and round up: at a ratio of 1.25, 320 × 180 becomes
    // 400 × 225.
    const qreal ratio = view->effectiveDevicePixelRatio();
    const auto shownAt = [&](QSize size) {
        return QTest::qWaitFor([&] { return sink->videoFrame().size() == size; }, 30000);
    };
    EXPECT_TRUE(shownAt(QSize(int(std::ceil(320 * ratio)), int(std::ceil(180 * ratio)))))
        << sink->videoFrame().width() << " x " << sink->videoFrame().height();
    // Only the view grows and no new sample is published, so the larger frame must come from the
    // held one.
    videoView->setSize(QSizeF(640, 360));
    EXPECT_TRUE(shownAt(QSize(int(std::ceil(640 * ratio)), int(std::ceil(360 * ratio)))))
        << sink->videoFrame().width() << " x " << sink->videoFrame().height();
    // The same start time shows the resent frame is the held sample, not a new one.
    EXPECT_EQ(sink->videoFrame().startTime(), 1000000);
}

} // namespace
