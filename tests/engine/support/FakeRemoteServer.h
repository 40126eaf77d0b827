// Records what the engine asked of the phone-remote server.
#pragma once

#include "RemoteServerControl.h"

#include <QStringList>

class FakeRemoteServer : public RemoteServerControl {
public:
    void start(PlayerEngine *, const QString &startCode) override
    {
        ++starts;
        running = true;
        code = startCode;
    }
    void stop() override
    {
        ++stops;
        running = false;
    }
    void updateCode(const QString &newCode) override { code = newCode; codeUpdates.append(newCode); }
    QString localIPAddress() const override { return address; }

    int starts = 0;
    int stops = 0;
    bool running = false;
    QString code;
    QStringList codeUpdates;
    QString address;
};
