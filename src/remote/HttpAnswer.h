// One answer of the remote server, and its bytes exactly as sent: status line, the content
// type, length, no-store and close headers in this order, a blank line and the body.
#pragma once

#include <QByteArray>

struct HttpAnswer {
    QByteArray status;      // "200 OK"
    QByteArray contentType; // "application/json"
    QByteArray body;

    QByteArray bytes() const;

    static HttpAnswer json(QByteArray body) { return {"200 OK", "application/json", std::move(body)}; }
};
