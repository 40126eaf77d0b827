/*
 * Parses launch flags into Options. Value flags take the argument right after their first
 * occurrence, --videos takes every following argument up to the next one that starts with --, and
 * the plain flags are checked for presence only. A malformed value leaves its field unset rather
 * than failing the parse.
 */
#include "LaunchArguments.h"

#include <algorithm>

namespace LaunchOptions {

namespace {

const QString previewFlag = QStringLiteral("--preview");
const QString videosFlag = QStringLiteral("--videos");
const QString scalingFlag = QStringLiteral("--scaling");
const QString allScreensFlag = QStringLiteral("--all-screens");
const QString playFlag = QStringLiteral("--play");
const QString syncReportFlag = QStringLiteral("--sync-report");

// The argument right after the first occurrence of `flag`, whatever it looks like.
std::optional<QString> valueOf(const QStringList &arguments, const QString &flag)
{
    const qsizetype index = arguments.indexOf(flag);
    // A flag given as the last argument has no value.
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

// An optional sign and ASCII digits only, within the 64-bit range: no spaces, no other
// scripts' digits, no fractions.
std::optional<qint64> decimalInteger(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // An empty text, or a sign on its own, has no digits and is rejected.
    if (text.size() == digitsFrom)
        return std::nullopt;
    const bool allDigits = std::all_of(text.begin() + digitsFrom, text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!allDigits)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // The digit check sets no length limit; toLongLong fails past the 64-bit range, for example on
    // 9223372036854775808.
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

Options parse(const QStringList &arguments)
{
    Options options;

    if (const std::optional<QString> value = valueOf(arguments, previewFlag)) {
        // Counts outside 1 to 6 are clamped, not rejected: 0 gives 1 and 99 gives 6. Clamping
        // happens in 64 bits before the int cast, so huge counts cannot wrap.
        if (const std::optional<qint64> count = decimalInteger(*value))
            options.previewCount = int(std::clamp<qint64>(*count, 1, 6));
    }

    if (const qsizetype index = arguments.indexOf(videosFlag); index >= 0) {
        QStringList paths;
        // An argument that starts with -- ends the list, so "--videos --play" gives an empty list.
        for (qsizetype i = index + 1; i < arguments.size() && !arguments.at(i).startsWith(QStringLiteral("--")); ++i)
            paths.append(arguments.at(i));
        options.videos = paths;
    }

    if (const std::optional<QString> value = valueOf(arguments, scalingFlag))
        options.scaling = Scaling::fromRawValue(*value);

    options.allScreens = arguments.contains(allScreensFlag);
    options.play = arguments.contains(playFlag);
    options.syncReportPath = valueOf(arguments, syncReportFlag);
    return options;
}

} // namespace LaunchOptions
