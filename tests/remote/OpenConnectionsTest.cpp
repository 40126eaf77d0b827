// Making room among the open connections, as a flood of silent ones forces it: the connection
// that goes is the oldest one still without a request. Here the server thread has not yet
// handled a readiness (no event loop runs), as when it is busy taking the flood's connections.
#include "EngineFixture.h"
#include "HttpExchange.h"
#include "OpenConnections.h"
#include "SocketWatcher.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

struct Peer {
    int client = -1; // the test's end
    HttpExchange *exchange = nullptr;
};

Peer connectPeer(SocketWatcher &watcher, QObject &owner)
{
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    timeval limit{5, 0};
    ::setsockopt(ends[1], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    auto answer = [](const QByteArray &request) -> std::optional<QByteArray> { return "answer to " + request; };
    return {ends[1], new HttpExchange(FileDescriptor(ends[0]), watcher, answer, 10'000, &owner)};
}

// Everything the server sent until it closed; "reset" when the connection was reset.
QByteArray received(int client)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got > 0) {
            bytes.append(buffer, got);
            continue;
        }
        return got == 0 ? bytes : QByteArray("reset");
    }
}

TEST(OpenConnectionsTest, ARequestThatCameUnnoticedIsAnsweredAndTheNextSilentConnectionMakesWay)
{
    testApplication();
    SocketWatcher watcher;
    QObject owner; // goes before the watcher
    OpenConnections open(2);
    const Peer phone = connectPeer(watcher, owner);
    const Peer silent = connectPeer(watcher, owner);
    open.add(phone.exchange);
    open.add(silent.exchange);
    ASSERT_TRUE(phone.exchange->awaitingRequest());

    // The phone's request arrives after its connection was taken, unnoticed so far.
    const QByteArray request = "GET / HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::send(phone.client, request.constData(), size_t(request.size()), MSG_NOSIGNAL), request.size());

    EXPECT_TRUE(open.makeRoom());
    EXPECT_EQ(received(phone.client), "answer to " + request);
    EXPECT_TRUE(silent.exchange->ended());
    EXPECT_EQ(received(silent.client), QByteArray());

    ::close(phone.client);
    ::close(silent.client);
}

} // namespace
