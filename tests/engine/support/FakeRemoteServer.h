// Records what the engine asked of the phone-remote server.
#pragma once

#include "RemoteServerControl.h"

#include <QStringList>

class FakeRemoteServer : public RemoteServerControl {
public:
    void start(PlayerEngine *, const QString &startCode) override
    {
        ++starts;
        running = startFailure.isEmpty();
        code = startCode;
    }
    void stop() override
    {
        ++stops;
        running = false;
    }
    void updateCode(const QString &newCode) override { code = newCode; codeUpdates.append(newCode); }
    QString localIPAddress() const override { return address; }
    QString failure() const override { return running ? QString() : startFailure; }

    int starts = 0;
    int stops = 0;
    bool running = false;
    QString code;
    QStringList codeUpdates;
    QString address;
    QString startFailure; // set: every start fails with this text
};
