/*
 * Checks how an OutputTarget builds its id from its screen key and preview flag, and that two
 * targets compare equal exactly when their ids match. A helper fills in a target, a table of cases
 * pins the id text for edge inputs, and a separate test changes every other field to show that
 * only the id counts.
 */
#include "OutputTarget.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Width and height are fixed at 1920x1080, so the id cases vary only the kind, display number,
// index and name.
OutputTarget target(bool preview, quint32 displayID, qint64 index, const QString &name)
{
    OutputTarget t;
    t.key = ScreenKey{displayID, name, 1920, 1080, index};
    t.shortTitle = name;
    t.isPreview = preview;
    return t;
}

struct IdCase {
    bool preview;
    quint32 displayID;
    qint64 index;
    const char *name;
    const char *id;
};

// Prints each case by its expected id, so gtest names a failing row by its id.
void PrintTo(const IdCase &c, std::ostream *out) { *out << c.id; }

class OutputTargetIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(OutputTargetIdTest, WritesKindNumberIndexAndName)
{
    const IdCase &c = GetParam();
    EXPECT_EQ(target(c.preview, c.displayID, c.index, QString::fromUtf8(c.name)).id().toStdString(), c.id);
}

// The rows pin the format kind-display-index-name: an index of -1 gives the double dash in
// s-1--1-M, the largest quint32 prints unsigned, dashes or %1 in a name are copied unchanged, and
// an empty name leaves a trailing dash.
INSTANTIATE_TEST_SUITE_P(Table, OutputTargetIdTest, ::testing::Values(
    IdCase{false, 5, 0, "N", "s-5-0-N"},
    IdCase{true, 0, 1, "Window 2", "p-0-1-Window 2"},
    IdCase{false, 1, -1, "M", "s-1--1-M"},
    IdCase{false, 4294967295u, 3, "%1 name-with-dashes", "s-4294967295-3-%1 name-with-dashes"},
    IdCase{false, 0, 0, "", "s-0-0-"}));

TEST(OutputTargetTest, EqualityIsTheIdAlone)
{
    OutputTarget a = target(false, 5, 0, QStringLiteral("N"));
    OutputTarget b = a;
    b.frame = QRect(10, 10, 100, 100);
    b.shortTitle = QStringLiteral("Screen 9");
    b.detail = QStringLiteral("other");
    b.key.width = 640;
    b.key.height = 480;
    EXPECT_EQ(a, b);

    OutputTarget preview = a;
    preview.isPreview = true;
    EXPECT_FALSE(a == preview);
}

} // namespace
