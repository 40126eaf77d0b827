// Stands in for the phone-remote server until the program has one: the remote switch and new
// codes reach nothing, and no address is offered.
#pragma once

#include "RemoteServerControl.h"

class NoRemoteServer final : public RemoteServerControl {
public:
    void start(PlayerEngine *, const QString &) override {}
    void stop() override {}
    void updateCode(const QString &) override {}
    QString localIPAddress() const override { return {}; }
};
