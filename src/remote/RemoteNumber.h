// Numbers in the remote's query parameters: the whole text must be the number.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace RemoteNumber {

// A finite floating-point number in the C locale ("12.5", "-3", "1e2", "+0.5"); none for
// anything else, surrounding spaces, "nan" and "inf" included.
std::optional<double> decimal(const QString &text);
// A base-10 integer with an optional sign that fits in 64 bits; none otherwise.
std::optional<qint64> integer(const QString &text);

} // namespace RemoteNumber
