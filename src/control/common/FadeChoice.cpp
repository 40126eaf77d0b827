#include "FadeChoice.h"

#include <cmath>
#include <cstdio>

namespace FadeChoice {

namespace {

// Whole numbers print without a decimal point. Values that are not finite or lie beyond the
// 64-bit range take the one-decimal form, which printf spells "inf" and "nan"; the program
// never stores such a fade time, so this only keeps the text defined.
QString number(double seconds)
{
    constexpr double integerLimit = 9.2e18;
    if (std::isfinite(seconds) && std::trunc(seconds) == seconds && std::fabs(seconds) < integerLimit)
        return QString::number(qint64(seconds));
    // The C library's rounding (0.25 gives 0.2), which Qt's own formatting does not share.
    char text[400];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return QString::fromLatin1(text);
}

} // namespace

const QList<double> &all()
{
    static const QList<double> values{0, 0.5, 1, 1.5, 2, 3};
    return values;
}

QString title(double seconds)
{
    if (seconds == 0)
        return QStringLiteral("Cut (no fade)");
    return number(seconds) + QStringLiteral(" s fade");
}

QString shortTitle(double seconds)
{
    return number(seconds) + QStringLiteral(" s");
}

} // namespace FadeChoice
