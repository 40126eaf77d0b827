/*
 * Splits each version at its dots and turns every piece into a 64-bit number. The two lists are
 * then compared position by position, and the shorter list's missing tail counts as zeros.
 */
#include "VersionCompare.h"

#include <QChar>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace VersionCompare {

namespace {

qint64 pieceNumber(const QString &piece)
{
    const QList<uint> codePoints = piece.toUcs4();
    qint64 number = 0;
    for (const uint point : codePoints) {
        const auto ch = char32_t(point);
        if (!QChar::isNumber(ch))
            break;
        // A numeral that is not ASCII 0-9 among the leading numerals makes the whole piece 0,
        // instead of only ending the number there.
        if (ch < U'0' || ch > U'9')
            return 0;
        const int digit = int(ch - U'0');
        // The bound is checked before multiplying, so a piece beyond the qint64 range yields 0
        // rather than overflowing.
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        number = number * 10 + digit;
    }
    return number;
}

QList<qint64> numbers(const QString &version)
{
    QList<qint64> result;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        result << pieceNumber(piece);
    return result;
}

} // namespace

bool isNewer(const QString &candidate, const QString &current)
{
    const QList<qint64> a = numbers(candidate);
    const QList<qint64> b = numbers(current);
    const qsizetype length = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace VersionCompare
