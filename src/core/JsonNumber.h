// Exact readings of a JSON number's literal text. Integers never pass through double, so
// 64-bit values keep every digit and a fraction hidden by rounding (1.0000000000000000001)
// is still seen.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace JsonNumber {

enum class Problem { none, fraction, outOfRange };

struct Integer {
    qint64 value = 0;
    Problem problem = Problem::none;
};

// Whole numbers written with a fraction or exponent (1.0, 1e2) count as whole numbers.
Integer toInteger(const QByteArray &literal, qint64 minimum, qint64 maximum);

// Nothing when the magnitude is beyond the type's largest finite value; a magnitude too small
// for the type reads as zero of the same sign.
std::optional<double> toDouble(const QByteArray &literal);
std::optional<float> toFloat(const QByteArray &literal);

} // namespace JsonNumber
