/*
 * Parses query values with std::from_chars, which ignores the locale and rejects leading spaces.
 * Each parser requires the whole text to be consumed. A single leading plus is stripped first.
 */
#include "RemoteNumber.h"

#include <charconv>
#include <cmath>

namespace RemoteNumber {

namespace {

// from_chars takes no "+"; one is allowed before the digits.
std::string_view withoutPlus(std::string_view text)
{
    // A plus is removed only when a non-sign follows it, so "+-3" and "++3" stay as they are and
    // fail, and a lone "+" also fails.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

} // namespace

std::optional<double> decimal(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::string_view view = withoutPlus(std::string_view(bytes.constData(), size_t(bytes.size())));
    double value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // end must reach the end of the view, so "12abc" is rejected; isfinite rejects the "inf" and
    // "nan" that from_chars accepts.
    if (view.empty() || error != std::errc() || end != view.data() + view.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> integer(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::string_view view = withoutPlus(std::string_view(bytes.constData(), size_t(bytes.size())));
    qint64 value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value, 10);
    if (view.empty() || error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

} // namespace RemoteNumber
