// The path and query parameters of a request target, read as the path and query of a URL.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

struct RemoteRequest {
    QString path;                     // percent escapes decoded
    QHash<QString, QString> parameters; // form-decoded; a name given twice keeps the last value
};

namespace RequestTarget {

// None when the target holds a character a URL does not allow unescaped or a broken percent
// escape. A query pair without "=" has the value "". A fragment is allowed and ignored.
std::optional<RemoteRequest> read(const QByteArray &target);

} // namespace RequestTarget
