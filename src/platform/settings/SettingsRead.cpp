/*
 * Turns a stored QVariant into a typed value, or nothing when its type does not fit. The read
 * functions only fetch the key and pass its value to the matching conversion; an absent key gives
 * an invalid QVariant, which every conversion refuses. 64-bit integers are taken directly, and
 * other numbers go through the double path.
 */
#include "SettingsRead.h"

#include <cmath>
#include <limits>

namespace Settings {

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<double> toDouble(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> toInt(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    // An unsigned value above the signed maximum would wrap negative when cast, so it gives
    // nothing; 2^63 itself is refused.
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    default:
        break;
    }
    const std::optional<double> number = toDouble(value);
    if (!number)
        return std::nullopt;
    // Cut toward zero before the range check: 2.9 gives 2 and -2.9 gives -2.
    const double whole = std::trunc(*number);
    // 2^63 itself is out of range; every double below it converts exactly.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return qint64(whole);
}

std::optional<bool> toBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value)) {
        const double number = value.toDouble();
        // A NaN compares as non-zero and would read as true, so it is refused; infinities do read
        // as true.
        if (std::isnan(number))
            return std::nullopt;
        return number != 0;
    }
    if (value.typeId() == QMetaType::QString) {
        // The text is trimmed and lowered, so " Yes " reads as true; any other text gives nothing.
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

std::optional<QString> toString(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<double> readDouble(const SettingsStore &store, const QString &key)
{
    return toDouble(store.value(key));
}

std::optional<qint64> readInt(const SettingsStore &store, const QString &key)
{
    return toInt(store.value(key));
}

std::optional<bool> readBool(const SettingsStore &store, const QString &key)
{
    return toBool(store.value(key));
}

std::optional<QString> readString(const SettingsStore &store, const QString &key)
{
    return toString(store.value(key));
}

} // namespace Settings
