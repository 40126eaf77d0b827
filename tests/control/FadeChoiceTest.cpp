// The fade times and their long and short titles.
#include "FadeChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// One table row: a fade time with its expected long and short titles.
struct TitleCase {
    double seconds;
    const char *title;
    const char *shortTitle;
};

// A failing row is named by its number of seconds only.
void PrintTo(const TitleCase &c, std::ostream *out)
{
    *out << c.seconds;
}

class FadeChoiceTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(FadeChoiceTitleTest, TitlesTheValue)
{
    EXPECT_EQ(FadeChoice::title(GetParam().seconds).toStdString(), GetParam().title);
    EXPECT_EQ(FadeChoice::shortTitle(GetParam().seconds).toStdString(), GetParam().shortTitle);
}

// The exact zero, and negative zero too, gives "Cut (no fade)" as the long title but "0 s" as the
// short one. 1e19 is printed in full digits with one decimal, not in exponent form, and infinity
// as "inf".
INSTANTIATE_TEST_SUITE_P(Table, FadeChoiceTitleTest, ::testing::Values(
    TitleCase{0, "Cut (no fade)", "0 s"},
    TitleCase{0.5, "0.5 s fade", "0.5 s"},
    TitleCase{1, "1 s fade", "1 s"},
    TitleCase{1.5, "1.5 s fade", "1.5 s"},
    TitleCase{2, "2 s fade", "2 s"},
    TitleCase{3, "3 s fade", "3 s"},
    // Stored values that are not offered keep their own titles.
    TitleCase{0.7, "0.7 s fade", "0.7 s"},
    TitleCase{0.25, "0.2 s fade", "0.2 s"}, // one decimal, as printf rounds it
    TitleCase{12, "12 s fade", "12 s"},
    TitleCase{-0.0, "Cut (no fade)", "0 s"},
    TitleCase{1e19, "10000000000000000000.0 s fade", "10000000000000000000.0 s"},
    TitleCase{std::numeric_limits<double>::infinity(), "inf s fade", "inf s"}));

// The offered times come back exactly, in ascending order.
TEST(FadeChoice, OffersSixTimesInOrder)
{
    EXPECT_EQ(FadeChoice::all(), (QList<double>{0, 0.5, 1, 1.5, 2, 3}));
}

} // namespace
