// The still-picture pipeline converts small pictures: a 1080p frame asked for within a small box
// is scaled before it is converted, from the first, prerolled picture on, by every way of taking
// a picture, also after the box changes. (A full 4K frame converted is 33 MB, an 8K one 133 MB;
// the thumbnails of a strip are 192 × 108.)
#include "GrabPipeline.h"
#include "MediaTestSupport.h"

#include <gtest/gtest.h>

using namespace MediaTest;

namespace {

bool within(QSize size, QSize box)
{
    return !size.isEmpty() && size.width() <= box.width() && size.height() <= box.height();
}

class GrabPipelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
};

TEST_F(GrabPipelineTest, EveryWayOfTakingAPictureConvertsItWithinTheBox)
{
    const QSize box(192, 108);
    QString error;
    const std::unique_ptr<GrabPipeline> pipeline =
        GrabPipeline::open(clip(QStringLiteral("fhd-1920x1080-2s.mp4")), box, {}, &error);
    ASSERT_TRUE(pipeline) << error.toStdString();
    EXPECT_EQ(pipeline->presentationSize(), QSize(1920, 1080)); // the video's own size is still known
    EXPECT_TRUE(within(pipeline->convertedSize(), box)) << "prerolled: " << pipeline->convertedSize().width();

    const GrabPipeline::Picture first = pipeline->firstPicture();
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_TRUE(within(first.image.size(), box));
    EXPECT_NEAR(first.time, 0.0, 0.001);

    const GrabPipeline::Picture key = pipeline->keyFrame(1.0, GrabPipeline::Side::before, {});
    ASSERT_TRUE(key.ok()) << key.error.toStdString();
    EXPECT_TRUE(within(pipeline->convertedSize(), box)) << "key frame: " << pipeline->convertedSize().width();

    const GrabPipeline::Picture exact = pipeline->frameAt(1.5, {});
    ASSERT_TRUE(exact.ok()) << exact.error.toStdString();
    EXPECT_TRUE(within(pipeline->convertedSize(), box)) << "exact: " << pipeline->convertedSize().width();

    int delivered = 0;
    pipeline->framesAt({0.25, 0.75, 1.25}, {}, [&](int, const GrabPipeline::Picture &picture) {
        delivered += picture.ok() ? 1 : 0;
        EXPECT_TRUE(within(pipeline->convertedSize(), box)) << "one pass: " << pipeline->convertedSize().width();
    });
    EXPECT_EQ(delivered, 3);
}

// A kept pipeline serves a caller with another box: the next picture is converted at that size.
TEST_F(GrabPipelineTest, ANewBoxIsConvertedAtItsOwnSize)
{
    struct Case {
        QSize first;
        QSize then;
    };
    for (const Case &c : {Case{QSize(), QSize(192, 108)}, Case{QSize(192, 108), QSize(360, 360)},
                          Case{QSize(360, 360), QSize(96, 54)}}) {
        QString error;
        const std::unique_ptr<GrabPipeline> pipeline =
            GrabPipeline::open(clip(QStringLiteral("fhd-1920x1080-2s.mp4")), c.first, {}, &error);
        ASSERT_TRUE(pipeline) << error.toStdString();
        pipeline->setBox(c.then);
        const GrabPipeline::Picture picture = pipeline->keyFrame(1.0, GrabPipeline::Side::before, {});
        ASSERT_TRUE(picture.ok()) << picture.error.toStdString();
        EXPECT_TRUE(within(pipeline->convertedSize(), c.then))
            << c.first.width() << " then " << c.then.width() << ": converted " << pipeline->convertedSize().width()
            << "x" << pipeline->convertedSize().height();
        EXPECT_TRUE(within(picture.image.size(), c.then));
    }
}

} // namespace
