// The brand mark's slices: their corners at the four-decimal values of the logo, in a rectangle
// that is neither square nor at the origin.
#include "PlaySlice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SliceCase {
    const char *name;
    double x0;
    double x1;
    std::vector<QPointF> unitCorners; // in fractions of the rectangle
};

void PrintTo(const SliceCase &slice, std::ostream *out)
{
    *out << slice.name;
}

class PlaySliceTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(PlaySliceTest, CornersScaleWithEachSideOfTheRectangle)
{
    const QRectF rect(10, 20, 200, 100);
    const QList<QPointF> corners = PlaySlice::outline(GetParam().x0, GetParam().x1, rect);
    ASSERT_EQ(corners.size(), qsizetype(GetParam().unitCorners.size()));
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const QPointF expected = GetParam().unitCorners[size_t(i)];
        // Four decimals of the unit square, scaled by the side.
        EXPECT_NEAR(corners[i].x(), 10 + expected.x() * 200, 0.00005 * 200) << "corner " << i;
        EXPECT_NEAR(corners[i].y(), 20 + expected.y() * 100, 0.00005 * 100) << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logo, PlaySliceTest,
    ::testing::Values(
        SliceCase{"first", 0.08, 0.36, {{0.08, 0.06}, {0.36, 0.2067}, {0.36, 0.7933}, {0.08, 0.94}}},
        SliceCase{"second", 0.42, 0.64, {{0.42, 0.2381}, {0.64, 0.3533}, {0.64, 0.6467}, {0.42, 0.7619}}},
        SliceCase{"third ends in the tip", 0.70, 0.92, {{0.70, 0.3848}, {0.92, 0.5}, {0.70, 0.6152}}},
        SliceCase{"past the tip still ends in it", 0.70, 1.0, {{0.70, 0.3848}, {0.92, 0.5}, {0.70, 0.6152}}}),
    [](const ::testing::TestParamInfo<SliceCase> &row) {
        std::string name = row.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
