#include "JsonNumber.h"

#include <charconv>
#include <limits>

namespace JsonNumber {

namespace {

// ±digits × 10^exponent, digits without leading or trailing zeros (none at all for zero).
struct Decimal {
    bool negative = false;
    QByteArray digits;
    qint64 exponent = 0;
};

// The literal has already passed the JSON number grammar.
Decimal decompose(const QByteArray &literal)
{
    // Far beyond any double, small enough that sums of these never overflow.
    constexpr qint64 exponentLimit = qint64(1) << 40;

    Decimal decimal;
    qsizetype i = 0;
    if (i < literal.size() && literal[i] == '-') {
        decimal.negative = true;
        ++i;
    }
    qint64 fractionDigits = 0;
    bool inFraction = false;
    for (; i < literal.size(); ++i) {
        const char c = literal[i];
        if (c == '.') {
            inFraction = true;
            continue;
        }
        if (c == 'e' || c == 'E')
            break;
        if (c != '0' || !decimal.digits.isEmpty())
            decimal.digits += c;
        if (inFraction)
            ++fractionDigits;
    }
    qint64 exponent = 0;
    if (i < literal.size()) {
        ++i; // 'e'
        bool negativeExponent = false;
        if (literal[i] == '+' || literal[i] == '-')
            negativeExponent = literal[i++] == '-';
        for (; i < literal.size(); ++i)
            exponent = qMin(exponentLimit, exponent * 10 + (literal[i] - '0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    // Every digit behind the point, zeros included, moves the value one place down.
    decimal.exponent = exponent - fractionDigits;
    while (decimal.digits.endsWith('0')) {
        decimal.digits.chop(1);
        ++decimal.exponent;
    }
    if (decimal.digits.isEmpty())
        decimal.exponent = 0;
    return decimal;
}

template <typename Number> std::optional<Number> toFloating(const QByteArray &literal)
{
    Number value{};
    const auto result = std::from_chars(literal.constData(), literal.constData() + literal.size(), value);
    if (result.ec == std::errc())
        return value;
    // Out of range either way; a magnitude below 1 can only have underflowed.
    const Decimal decimal = decompose(literal);
    if (decimal.digits.size() + decimal.exponent <= 0)
        return decimal.negative ? -Number(0) : Number(0);
    return std::nullopt;
}

} // namespace

Integer toInteger(const QByteArray &literal, qint64 minimum, qint64 maximum)
{
    const Decimal decimal = decompose(literal);
    if (decimal.exponent < 0)
        return {0, Problem::fraction};
    // 10^19 is beyond the 64-bit range; below that the magnitude fits an unsigned 64-bit.
    if (decimal.digits.size() + decimal.exponent > 19)
        return {0, Problem::outOfRange};
    quint64 magnitude = 0;
    for (const char c : decimal.digits)
        magnitude = magnitude * 10 + quint64(c - '0');
    for (qint64 k = 0; k < decimal.exponent; ++k)
        magnitude *= 10;

    constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
    qint64 value = 0;
    if (decimal.negative) {
        if (magnitude > largest + 1)
            return {0, Problem::outOfRange};
        value = magnitude == largest + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    } else {
        if (magnitude > largest)
            return {0, Problem::outOfRange};
        value = qint64(magnitude);
    }
    if (value < minimum || value > maximum)
        return {0, Problem::outOfRange};
    return {value, Problem::none};
}

std::optional<double> toDouble(const QByteArray &literal)
{
    return toFloating<double>(literal);
}

std::optional<float> toFloat(const QByteArray &literal)
{
    return toFloating<float>(literal);
}

} // namespace JsonNumber
