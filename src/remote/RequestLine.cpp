/*
 * Finds the request target: skips leading CR LF pairs, takes the first line up to the next CR LF
 * or the end of the read, refuses it for a control byte or bad UTF-8, and returns its second
 * non-empty space-separated piece.
 */
#include "RequestLine.h"

#include <QList>
#include <QUtf8StringView>

#include <algorithm>

namespace RequestLine {

namespace {

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // A tab is below 0x20, so a tab between method and target refuses the whole line.
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

std::optional<QByteArray> target(const QByteArray &bytes)
{
    static const QByteArray lineEnd("\r\n");
    qsizetype start = 0;
    while (bytes.mid(start, 2) == lineEnd)
        start += 2;
    qsizetype end = bytes.indexOf(lineEnd, start);
    if (end < 0)
        end = bytes.size(); // a request line cut short by the read: served for what arrived
    const QByteArray line = bytes.mid(start, end - start);
    if (line.isEmpty() || std::any_of(line.begin(), line.end(), isControl)
        || !QUtf8StringView(line).isValidUtf8())
        return std::nullopt;

    const QList<QByteArray> pieces = line.split(' ');
    int found = 0;
    for (const QByteArray &piece : pieces) {
        // Runs of spaces leave empty pieces, skipped here: "GET  /a" still yields "/a".
        if (piece.isEmpty())
            continue;
        if (++found == 2)
            return piece;
    }
    return std::nullopt;
}

} // namespace RequestLine
