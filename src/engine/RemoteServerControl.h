// What the engine needs of the phone-remote server: starting, stopping and handing it a new code.
#pragma once

#include <QString>

class PlayerEngine;

class RemoteServerControl {
public:
    virtual ~RemoteServerControl() = default;

    // Holds the engine weakly and checks requests against `code` from now on. Starts listening
    // when no listener exists; an existing listener stays and only engine and code change.
    // Failures are reported in the engine's message.
    virtual void start(PlayerEngine *engine, const QString &code) = 0;
    // Drops the listener, if any; the next start() makes a new one.
    virtual void stop() = 0;
    virtual void updateCode(const QString &code) = 0;
    // Why the last start() left the server not listening, as the status line says it; empty
    // while it listens and after stop().
    virtual QString failure() const = 0;
    // This computer's local IPv4 address, empty when it has none.
    virtual QString localIPAddress() const = 0;
};
