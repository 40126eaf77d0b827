// What the server reads of a request: the target of the first line, its path and parameters,
// and the numbers in them.
#include "RemoteNumber.h"
#include "RequestLine.h"
#include "RequestTarget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The target mixes percent escapes in the path, '+' for a space, an escaped '+' and '&', the UTF-8
// bytes %C3%A9 for é, a repeated key, a key with no '=', a pair with an empty key and a fragment;
// the path comes back decoded ("cm%64" reads as "cmd"), and nothing after '#' becomes a parameter.
TEST(RequestTargetTest, DecodesPathAndFormParameters)
{
    const std::optional<RemoteRequest> request =
        RequestTarget::read("/api/cm%64?a=load&name=My+Show%2B%26+%C3%A9&code=1&code=2&flag&=x#frag");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, QStringLiteral("/api/cmd"));
    EXPECT_EQ(request->parameters.value(QStringLiteral("name")), QStringLiteral("My Show+& é"));
    EXPECT_EQ(request->parameters.value(QStringLiteral("code")), QStringLiteral("2")); // the last wins
    EXPECT_TRUE(request->parameters.contains(QStringLiteral("flag")));
    EXPECT_EQ(request->parameters.value(QStringLiteral("flag")), QString());
    EXPECT_FALSE(request->parameters.contains(QStringLiteral("frag")));
}

// A %00 decodes to a real NUL character inside the value, neither ending the value nor failing the
// read.
TEST(RequestTargetTest, ANulInAValueArrivesAsIs)
{
    const std::optional<RemoteRequest> request = RequestTarget::read("/api/cmd?name=a%00b");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->parameters.value(QStringLiteral("name")), QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
}

// Raw spaces, a '%' with fewer than two hex digits after it, non-hex escapes, characters a URL
// does not allow, a second '#' and unescaped non-ASCII bytes each make read return no value.
TEST(RequestTargetTest, RefusesWhatAUrlDoesNotAllow)
{
    for (const char *bad : {"/a b", "/a%", "/a%4", "/a%zz", "/a\"b", "/a<b>", "/a{b}", "/a\\b", "/a^b", "/a`b",
                            "/a[b]", "/#a#b", "/\xc3\xa9"})
        EXPECT_FALSE(RequestTarget::read(bad)) << bad;
    // The sub-delimiters and ':' '@' '/' '?' all pass unescaped, as do "*", an empty target and a
    // target that starts with its query.
    for (const char *good : {"/", "*", "/a-._~!$&'()*+,;=:@/?x=/?", "/%41", "", "?a=1"})
        EXPECT_TRUE(RequestTarget::read(good)) << good;
}

// One row of the table: name labels the instance, bytes is what arrived on the socket, and target
// is the expected target of the first line, or nullopt when the line must be refused.
struct LineCase {
    const char *name;
    QByteArray bytes;
    std::optional<QByteArray> target;
};

class RequestLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RequestLineTest, FindsTheTargetOrNone)
{
    EXPECT_EQ(RequestLine::target(GetParam().bytes), GetParam().target);
}

// Empty lines before the request line are skipped and bytes after it are not looked at, so bad
// bytes there pass; within the line, invalid UTF-8, an encoded surrogate, a tab, a lone LF or CR,
// and DEL are refused, while pieces after the version are ignored.
INSTANTIATE_TEST_SUITE_P(Table, RequestLineTest, ::testing::Values(
    LineCase{"plain", "GET /x HTTP/1.1\r\nHost: a\r\n\r\n", QByteArray("/x")},
    LineCase{"noVersion", "GET /x", QByteArray("/x")},
    LineCase{"extraPieces", "GET /x HTTP/1.1 more", QByteArray("/x")},
    LineCase{"leadingEmptyLines", "\r\n\r\nPOST /y HTTP/1.1\r\n", QByteArray("/y")},
    LineCase{"utf8Allowed", "GET /\xc3\xa9 HTTP/1.1\r\n", QByteArray("/\xc3\xa9")},
    LineCase{"badBytesAfterTheLine", "GET /x HTTP/1.1\r\n\xff\xfe\r\n", QByteArray("/x")},
    LineCase{"empty", "", std::nullopt},
    LineCase{"onlyLineEnds", "\r\n\r\n", std::nullopt},
    LineCase{"onePiece", "GET\r\n", std::nullopt},
    LineCase{"onlySpaces", "   \r\n", std::nullopt},
    LineCase{"invalidUtf8", "GET /\xc3 HTTP/1.1\r\n", std::nullopt},
    LineCase{"encodedSurrogate", "GET /\xed\xa0\x80 HTTP/1.1\r\n", std::nullopt},
    LineCase{"tab", "GET\t/x HTTP/1.1\r\n", std::nullopt},
    LineCase{"loneLineFeed", "GET /x HTTP/1.1\n", std::nullopt},
    LineCase{"loneCarriageReturn", "GET /x\rHTTP/1.1\r\n", std::nullopt},
    LineCase{"delete", "GET /x\x7f HTTP/1.1\r\n", std::nullopt}),
    [](const ::testing::TestParamInfo<LineCase> &row) { return std::string(row.param.name); });

// A sign, a leading dot and an exponent are accepted; surrounding spaces, commas, hex, doubled
// signs and anything not finite are refused, "1e999" among them because it overflows a double.
TEST(RemoteNumberTest, DecimalsAreWholeFiniteNumbers)
{
    EXPECT_EQ(RemoteNumber::decimal(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(RemoteNumber::decimal(QStringLiteral("-10")), -10);
    EXPECT_EQ(RemoteNumber::decimal(QStringLiteral("+0.25")), 0.25);
    EXPECT_EQ(RemoteNumber::decimal(QStringLiteral("1e2")), 100);
    EXPECT_EQ(RemoteNumber::decimal(QStringLiteral(".5")), 0.5);
    for (const char *no : {"", " 1", "1 ", "1,5", "nan", "NaN", "inf", "-inf", "infinity", "1e999", "0x10", "++1",
                           "+-1", "1.2.3", "abc"})
        EXPECT_FALSE(RemoteNumber::decimal(QString::fromLatin1(no))) << no;
}

// "4294967296" is 2^32, so results wider than 32 bits are kept; "9223372036854775808" is one past
// the largest signed 64-bit value and is refused, as are fractions and exponents even when the
// value is whole.
TEST(RemoteNumberTest, IntegersAreWholeBaseTenNumbersThatFit)
{
    EXPECT_EQ(RemoteNumber::integer(QStringLiteral("16")), 16);
    EXPECT_EQ(RemoteNumber::integer(QStringLiteral("-3")), -3);
    EXPECT_EQ(RemoteNumber::integer(QStringLiteral("+4")), 4);
    EXPECT_EQ(RemoteNumber::integer(QStringLiteral("4294967296")), Q_INT64_C(4294967296));
    for (const char *no : {"", "1.0", " 1", "1e2", "0x1", "9223372036854775808", "x"})
        EXPECT_FALSE(RemoteNumber::integer(QString::fromLatin1(no))) << no;
}

} // namespace
