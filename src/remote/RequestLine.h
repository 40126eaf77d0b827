// The one thing the remote server reads of a request: the target in its first line.
#pragma once

#include <QByteArray>

#include <optional>

namespace RequestLine {

// The request target of what one read brought, or none when the request cannot be read: no
// line, a first line with fewer than two space-separated pieces, or a first line that is not
// UTF-8 or holds a control character. Lines end at CR LF; empty lines before the first are
// skipped. Method, version, headers and body are never looked at, so every method is served
// like GET.
std::optional<QByteArray> target(const QByteArray &bytes);

} // namespace RequestLine
