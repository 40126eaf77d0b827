/*
 * Checks how a screen number is derived from three monitor strings. It must equal a precomputed
 * FNV-1a value, be zero only when all three strings are empty, and change when characters move
 * from one field into the next.
 */
#include "ScreenNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenNumberTest, IsTheFnv1aHashOfTheMonitorsIdentity)
{
    // FNV-1a (32-bit) of the UTF-8 bytes "DEL\0DELL U2720Q\0ABC123", computed elsewhere.
    EXPECT_EQ(ScreenNumber::fromIdentity(QStringLiteral("DEL"), QStringLiteral("DELL U2720Q"),
                                         QStringLiteral("ABC123")),
              0x61869a7eu);
}

TEST(ScreenNumberTest, ZeroOnlyWhenTheMonitorSaysNothing)
{
    EXPECT_EQ(ScreenNumber::fromIdentity({}, {}, {}), 0u);
    EXPECT_NE(ScreenNumber::fromIdentity({}, {}, QStringLiteral("1")), 0u);
    EXPECT_NE(ScreenNumber::fromIdentity(QStringLiteral("X"), {}, {}), 0u);
}

TEST(ScreenNumberTest, FieldsDoNotRunIntoEachOther)
{
    // All three calls hash the same letters in the same order. Only the place of the field
    // boundaries differs, so equal results would mean the fields run together.
    const quint32 a = ScreenNumber::fromIdentity(QStringLiteral("AB"), QStringLiteral("C"), {});
    const quint32 b = ScreenNumber::fromIdentity(QStringLiteral("A"), QStringLiteral("BC"), {});
    const quint32 c = ScreenNumber::fromIdentity({}, QStringLiteral("ABC"), {});
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
}

} // namespace
