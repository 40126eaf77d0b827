// A real remote server on 127.0.0.1 (a free port) serving an engine on fakes, asked through the
// raw client. The client runs on a thread of its own while the test's main thread runs its
// event loop, as the program's does, so that the server's hops to the main thread are served.
#pragma once

#include "EngineFixture.h"
#include "RawHttp.h"
#include "RemoteServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>


struct RemoteServerFixture {
    static inline const QString code = QStringLiteral("1234");

    explicit RemoteServerFixture(ConnectionLimits limits = {}) : server(QHostAddress::LocalHost, 0, limits)
    {
        fixture.make();
        server.start(fixture.engine.get(), code);
        EXPECT_NE(server.listeningPort(), 0);
    }

    PlayerEngine &engine() { return *fixture.engine; }

    RawHttp::Reply send(const QByteArray &request, int receiveBuffer = 0)
    {
        const quint16 port = server.listeningPort();
        return RawHttp::whileServing([=] { return RawHttp::exchange(port, request, receiveBuffer); });
    }
    // A GET of `target` as a browser sends it; every byte of the answer.
    QByteArray get(const QByteArray &target)
    {
        return send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n").bytes;
    }
    QByteArray api(const QByteArray &pathAndQuery)
    {
        const QByteArray separator = pathAndQuery.contains('?') ? "&" : "?";
        return get(pathAndQuery + separator + "code=" + code.toUtf8());
    }

    EngineFixture fixture;
    RemoteServer server;
};
