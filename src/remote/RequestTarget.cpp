/*
 * Checks a request target character by character, then splits it at the first "#" and "?" into a
 * percent-decoded path and form-decoded query pairs. Nothing is decoded until the whole target,
 * fragment included, has passed the check.
 */
#include "RequestTarget.h"

#include <QList>

namespace RequestTarget {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters a URL's path, query and fragment allow as they stand (RFC 3986: unreserved,
// sub-delims, ":", "@", "/" and "?"); "%" only as the start of an escape.
bool isAllowed(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    static const QByteArray others("-._~!$&'()*+,;=:@/?");
    return others.contains(c);
}

bool isWellFormed(const QByteArray &target)
{
    bool inFragment = false;
    for (qsizetype i = 0; i < target.size(); ++i) {
        const char c = target[i];
        if (c == '%') {
            // An escape needs two hex digits after the "%": for a target ending in "%4", i + 2
            // equals the size, so it is refused.
            if (i + 2 >= target.size() || !isHexDigit(target[i + 1]) || !isHexDigit(target[i + 2]))
                return false;
            i += 2;
        } else if (c == '#') {
            // A second "#" is refused; the fragment's other characters are checked like the rest.
            if (inFragment)
                return false;
            inFragment = true;
        } else if (!isAllowed(c)) {
            return false;
        }
    }
    return true;
}

QString decoded(const QByteArray &escaped)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(escaped));
}

QString formDecoded(QByteArray escaped)
{
    // The replace comes before the decoding, so "%2B" still becomes a literal "+"; the path skips
    // this step and keeps its "+" as it is.
    escaped.replace('+', ' ');
    return decoded(escaped);
}

} // namespace

std::optional<RemoteRequest> read(const QByteArray &target)
{
    if (!isWellFormed(target))
        return std::nullopt;

    const qsizetype fragment = target.indexOf('#');
    const QByteArray beforeFragment = fragment < 0 ? target : target.left(fragment);
    const qsizetype queryStart = beforeFragment.indexOf('?');

    RemoteRequest request;
    request.path = decoded(queryStart < 0 ? beforeFragment : beforeFragment.left(queryStart));
    if (queryStart < 0)
        return request;
    // A lone "?" or "a&&b" gives empty pairs, each inserting the name "" with the value ""; insert
    // replaces, so a later pair of the same name wins.
    for (const QByteArray &pair : beforeFragment.mid(queryStart + 1).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            request.parameters.insert(formDecoded(pair), QString());
        else
            request.parameters.insert(formDecoded(pair.left(equals)), formDecoded(pair.mid(equals + 1)));
    }
    return request;
}

} // namespace RequestTarget
