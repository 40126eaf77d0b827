/*
 * Checks MIDISelfTest's text helpers and its verdict. hexText writes bytes as space-separated
 * upper-case hex pairs, and an empty input gives an empty string. listText writes a bracketed,
 * comma-separated list of quoted texts and escapes quotes, backslashes and control characters.
 * passed decides from the received message texts whether the self-test heard what it sent.
 */
#include "MIDISelfTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

TEST(SelfTestText, WritesEachMessageAsUpperCaseHexPairs)
{
    EXPECT_EQ(MIDISelfTest::hexText(std::vector<unsigned char>{0x90, 0x3C, 0x7F}), "90 3C 7F");
    EXPECT_EQ(MIDISelfTest::hexText(std::vector<unsigned char>{0x80, 0x0A, 0x00}), "80 0A 00");
    EXPECT_EQ(MIDISelfTest::hexText(std::vector<unsigned char>{0xF8}), "F8");
    EXPECT_EQ(MIDISelfTest::hexText(std::vector<unsigned char>{}), "");
}

TEST(SelfTestText, WritesListsOfQuotedEscapedTexts)
{
    EXPECT_EQ(MIDISelfTest::listText({}), "[]");
    EXPECT_EQ(MIDISelfTest::listText({"90 3C 7F", "90 44 7F"}), R"(["90 3C 7F", "90 44 7F"])");
    EXPECT_EQ(MIDISelfTest::listText({"A", "A"}), R"(["A", "A"])");
    EXPECT_EQ(MIDISelfTest::listText({R"(say "hi")", R"(back\slash)"}),
              R"(["say \"hi\"", "back\\slash"])");
    EXPECT_EQ(MIDISelfTest::listText({"tab\there", "line\nbreak", QString(QChar(0x1B))}),
              R"(["tab\there", "line\nbreak", "\u{1b}"])");
    EXPECT_EQ(MIDISelfTest::listText({QStringLiteral("Lumière")}), QStringLiteral("[\"Lumière\"]"));
}

// One verdict row: the message texts received, in order, and whether they should pass.
struct VerdictCase
{
    QStringList received;
    bool passed;
};

// Prints the row through listText itself, so a failing row reads like the self-test's own
// "received" line.
void PrintTo(const VerdictCase &c, std::ostream *out)
{
    *out << MIDISelfTest::listText(c.received).toStdString();
}

class SelfTestVerdict : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(SelfTestVerdict, PassesOnlyWithBothNotesAndNoNoteOff)
{
    // The rows show what passed accepts: both "90 3C 7F" and "90 44 7F" as separate entries, in
    // either order, with duplicates or other messages such as F8 alongside. The row containing "80
    // 3C 00" fails, and so does the row with both notes joined in one entry.
    EXPECT_EQ(MIDISelfTest::passed(GetParam().received), GetParam().passed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelfTestVerdict,
    ::testing::Values(VerdictCase{{"90 3C 7F", "90 44 7F"}, true},
                      VerdictCase{{"90 44 7F", "90 3C 7F"}, true},
                      // a second copy of the application is heard too
                      VerdictCase{{"90 3C 7F", "90 3C 7F", "90 44 7F", "90 44 7F"}, true},
                      VerdictCase{{"F8", "90 3C 7F", "90 44 7F"}, true},
                      VerdictCase{{}, false},
                      VerdictCase{{"90 3C 7F"}, false},
                      VerdictCase{{"90 44 7F"}, false},
                      VerdictCase{{"90 3C 7F", "90 44 7F", "80 3C 00"}, false},
                      VerdictCase{{"90 3C 7F 90 44 7F"}, false}));

} // namespace
