/*
 * Serialises an answer into one buffer, reserving 128 bytes beyond the body for the status line
 * and headers.
 */
#include "HttpAnswer.h"

QByteArray HttpAnswer::bytes() const
{
    QByteArray out;
    out.reserve(128 + body.size());
    out += "HTTP/1.1 " + status;
    out += "\r\nContent-Type: " + contentType;
    out += "\r\nContent-Length: " + QByteArray::number(body.size());
    out += "\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}
