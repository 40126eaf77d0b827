// Opens the remote's listening TCP socket with address reuse, on the calling thread, so that a
// busy port is known at once; the server thread then accepts on it.
#pragma once

#include "FileDescriptor.h"

#include <QHostAddress>
#include <QString>

#include <variant>

namespace ListeningSocket {

struct Failure {
    int error = 0; // errno
    QString text;  // the system's description of it
};

// Every local address, IPv6 and IPv4 on one socket (IPv4 alone where IPv6 is off), when
// `address` is null; otherwise that address only. Port 0 takes a free port.
std::variant<FileDescriptor, Failure> open(const QHostAddress &address, quint16 port);

// The port a listening socket is bound to; 0 when it cannot be told.
quint16 port(const FileDescriptor &socket);

} // namespace ListeningSocket
