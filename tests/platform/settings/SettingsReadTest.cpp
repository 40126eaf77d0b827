/*
 * Table-driven test of the Settings read helpers on a MemorySettingsStore. Each case stores one
 * value, or none, under "key" and lists what readDouble, readInt, readBool and readString must
 * each return.
 */
#include "MemorySettingsStore.h"
#include "SettingsRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Each std::nullopt field means that reader must find nothing for this value.
struct ReadCase {
    const char *what;
    QVariant value;
    std::optional<double> asDouble;
    std::optional<qint64> asInt;
    std::optional<bool> asBool;
    std::optional<QString> asString;

    // Lets gtest print only the case's label instead of dumping the QVariant and optionals.
    friend void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.what; }
};

class SettingsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReadTest, ReadsOnlyValuesOfTheAskedKind)
{
    const ReadCase &c = GetParam();
    MemorySettingsStore store;
    // The "absent" case holds an invalid QVariant, so nothing is stored and the key stays missing.
    if (c.value.isValid())
        store.setValue(QStringLiteral("key"), c.value);
    const QString key = QStringLiteral("key");
    EXPECT_EQ(Settings::readDouble(store, key), c.asDouble);
    EXPECT_EQ(Settings::readInt(store, key), c.asInt);
    EXPECT_EQ(Settings::readBool(store, key), c.asBool);
    EXPECT_EQ(Settings::readString(store, key), c.asString);
}

const auto none = std::nullopt;

// Numbers become ints by dropping the fraction toward zero, so 1.75 gives 1 and -2.9 gives -2.
// Non-zero numbers read as true and zero as false. 1e19 is above the qint64 maximum of about
// 9.22e18, so it has no int. Infinities read only as true. "TRUE" and "no" read as bools, while
// numeric text is never a number.
INSTANTIATE_TEST_SUITE_P(Table, SettingsReadTest, ::testing::Values(
    ReadCase{"absent", QVariant(), none, none, none, none},
    ReadCase{"null", QVariant::fromValue(nullptr), none, none, none, none},
    ReadCase{"double", QVariant(1.75), 1.75, 1, true, none},
    ReadCase{"negative double", QVariant(-2.9), -2.9, -2, true, none},
    ReadCase{"zero", QVariant(0), 0.0, 0, false, none},
    ReadCase{"int", QVariant(250), 250.0, 250, true, none},
    ReadCase{"large integer", QVariant(qint64(1) << 62), double(qint64(1) << 62), qint64(1) << 62, true, none},
    ReadCase{"NaN", QVariant(nan), none, none, none, none},
    ReadCase{"infinity", QVariant(inf), none, none, true, none},
    ReadCase{"minus infinity", QVariant(-inf), none, none, true, none},
    ReadCase{"beyond 64 bits", QVariant(1e19), 1e19, none, true, none},
    ReadCase{"bool true", QVariant(true), none, none, true, none},
    ReadCase{"bool false", QVariant(false), none, none, false, none},
    ReadCase{"numeric text", QVariant(QStringLiteral("1.5")), none, none, none, QStringLiteral("1.5")},
    ReadCase{"word", QVariant(QStringLiteral("slow")), none, none, none, QStringLiteral("slow")},
    ReadCase{"text true", QVariant(QStringLiteral("TRUE")), none, none, true, QStringLiteral("TRUE")},
    ReadCase{"text no", QVariant(QStringLiteral("no")), none, none, false, QStringLiteral("no")},
    ReadCase{"empty text", QVariant(QString()), none, none, none, QString()},
    ReadCase{"list", QVariant(QVariantList{1, 2}), none, none, none, none}),
    [](const ::testing::TestParamInfo<ReadCase> &param) {
        // Case labels become test names, which gtest limits to letters, digits and underscores, so
        // "negative double" becomes "negative_double".
        std::string name = param.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
