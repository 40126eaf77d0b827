// The server over raw sockets on 127.0.0.1: the exact bytes of its answers, what it answers at
// all, the lock-out, and how a connection ends.
#include "RemoteDocuments.h"
#include "RemotePage.h"
#include "RemoteServerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

using RawHttp::answer;

namespace {

const QByteArray code = RemoteServerFixture::code.toUtf8();
const QByteArray forbidden = answer("403 Forbidden", "application/json", R"({"error":"code"})");
const QByteArray locked = answer("429 Too Many Requests", "application/json", R"({"error":"locked"})");

QByteArray pageAnswer()
{
    return answer("200 OK", "text/html; charset=utf-8", RemotePage::bytes());
}

struct ExactCase {
    const char *name;
    QByteArray request;
    QByteArray expected; // empty: zero bytes, the connection closed without an answer
};

class ExactAnswerTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactAnswerTest, AnswersWithExactlyTheseBytes)
{
    RemoteServerFixture remote;
    const RawHttp::Reply reply = remote.send(GetParam().request);
    EXPECT_FALSE(reply.reset);
    EXPECT_FALSE(reply.timedOut);
    EXPECT_EQ(reply.bytes, GetParam().expected);
}

const QByteArray notFound = answer("404 Not Found", "text/plain", "Not found");
const QByteArray emptyNotFound = answer("404 Not Found", "text/plain", "");
const QByteArray badRequest = answer("400 Bad Request", "text/plain", "");

INSTANTIATE_TEST_SUITE_P(Table, ExactAnswerTest, ::testing::Values(
    ExactCase{"page", "GET / HTTP/1.1\r\nHost: phone\r\n\r\n", pageAnswer()},
    ExactCase{"pageByName", "GET /index.html HTTP/1.1\r\n\r\n", pageAnswer()},
    ExactCase{"pageWithAnyCode", "GET /?code=0000 HTTP/1.1\r\n\r\n", pageAnswer()},
    ExactCase{"headLikeGet", "HEAD / HTTP/1.1\r\n\r\n", pageAnswer()},
    ExactCase{"unknownMethod", "BREW /index.html HTTP/1.1\r\n\r\n", pageAnswer()},
    ExactCase{"noVersion", "GET /\r\n\r\n", pageAnswer()},
    ExactCase{"noLineEnd", "GET /", pageAnswer()},
    ExactCase{"emptyLinesFirst", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", pageAnswer()},
    ExactCase{"doubleSpaces", "GET   /   HTTP/1.1\r\n\r\n", pageAnswer()},
    ExactCase{"binaryHeaderIgnored", "GET / HTTP/1.1\r\nX: \xff\x01\r\n\r\n", pageAnswer()},
    ExactCase{"fragmentIgnored", "GET /#top HTTP/1.1\r\n\r\n", pageAnswer()},
    ExactCase{"otherPath", "GET /favicon.ico HTTP/1.1\r\n\r\n", notFound},
    ExactCase{"caseMatters", "GET /INDEX.html HTTP/1.1\r\n\r\n", notFound},
    ExactCase{"apiWithoutSlash", "GET /api?code=1234 HTTP/1.1\r\n\r\n", notFound},
    ExactCase{"targetCutShort", "GET /index.ht", notFound},
    ExactCase{"unknownApiPath", "GET /api/nothing?code=1234 HTTP/1.1\r\n\r\n", emptyNotFound},
    ExactCase{"wrongCode", "GET /api/state?code=9999 HTTP/1.1\r\n\r\n", forbidden},
    ExactCase{"noCode", "GET /api/state HTTP/1.1\r\n\r\n", forbidden},
    ExactCase{"unknownApiPathWrongCode", "GET /api/nothing?code=1 HTTP/1.1\r\n\r\n", forbidden},
    ExactCase{"brokenEscapeBeforeCode", "GET /api/state?code=1234&x=%zz HTTP/1.1\r\n\r\n", badRequest},
    ExactCase{"unescapedNonAscii", "GET /\xc3\xa9 HTTP/1.1\r\n\r\n", badRequest},
    ExactCase{"unescapedBar", "GET /a|b HTTP/1.1\r\n\r\n", badRequest},
    ExactCase{"twoFragments", "GET /#a#b HTTP/1.1\r\n\r\n", badRequest},
    ExactCase{"nothingSent", "", ""},
    ExactCase{"onlyEmptyLines", "\r\n\r\n", ""},
    ExactCase{"onePiece", "GET\r\n\r\n", ""},
    ExactCase{"notUtf8", "GET /\xff HTTP/1.1\r\n\r\n", ""},
    ExactCase{"controlByte", "GET /\x01 HTTP/1.1\r\n\r\n", ""},
    ExactCase{"tabSeparated", "GET\t/ HTTP/1.1\r\n\r\n", ""},
    ExactCase{"bareLineFeed", "GET / HTTP/1.1\n\n", ""},
    ExactCase{"nulByte", QByteArray("GET /\0 HTTP/1.1\r\n\r\n", 20), ""}),
    [](const ::testing::TestParamInfo<ExactCase> &row) { return std::string(row.param.name); });

TEST(RemoteHttpTest, ServesTheStateAndCommandsWithTheRightCode)
{
    RemoteServerFixture remote;
    const QByteArray state = remote.api("/api/state");
    EXPECT_EQ(RawHttp::statusLine(state), "HTTP/1.1 200 OK");
    EXPECT_TRUE(state.contains("\r\nContent-Type: application/json\r\n"));
    const QJsonObject document = QJsonDocument::fromJson(RawHttp::body(state)).object();
    EXPECT_EQ(document.size(), 13);
    EXPECT_EQ(document.value(QStringLiteral("session")).toString(), QStringLiteral("Untitled"));

    const RawHttp::Reply command = remote.send("POST /api/cmd?a=blackout&code=1234 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_EQ(RawHttp::statusLine(command.bytes), "HTTP/1.1 200 OK");
    EXPECT_TRUE(QJsonDocument::fromJson(RawHttp::body(command.bytes)).object().value(QStringLiteral("blackout")).toBool());
    EXPECT_TRUE(remote.engine().blackout());

    const QJsonDocument sessions = QJsonDocument::fromJson(RawHttp::body(remote.api("/api/sessions")));
    EXPECT_EQ(sessions.object().value(QStringLiteral("sessions")).toArray().size(), 2);
}

// The client sends a body far beyond the one read and reads the answer only after sending it
// all, through a small receive window: the server must keep taking the body while its answer
// waits to go out, and must not close on unread bytes (a reset would destroy the answer).
TEST(RemoteHttpTest, ARequestBodyBeyondTheOneReadDoesNotCostTheAnswer)
{
    RemoteServerFixture remote;
    QStringList names;
    for (int i = 0; i < 150; ++i)
        names.append(QStringLiteral("A session with a long name to make the list large, number %1").arg(i));
    remote.engine().setSessionNames(names);

    const QByteArray body(300'000, 'x');
    const RawHttp::Reply reply = remote.send("POST /api/sessions?code=1234 HTTP/1.1\r\nContent-Length: "
                                                 + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                             2048);
    EXPECT_FALSE(reply.reset);
    EXPECT_FALSE(reply.timedOut);
    const QByteArray expected = RemoteDocuments::sessions(&remote.engine());
    ASSERT_GT(expected.size(), 10'000);
    EXPECT_EQ(reply.bytes, answer("200 OK", "application/json", expected));
}

// What is dropped after the one read is bounded in time and in bytes: a client that neither
// closes nor stops sending is cut off (its sends then fail).
TEST(RemoteHttpTest, DrainingAfterTheAnswerIsBounded)
{
    RemoteServerFixture remote;
    const quint16 port = remote.server.listeningPort();
    auto cutOffAfter = [port](qsizetype chunk, qsizetype limit) {
        return RawHttp::whileServing([=] {
            const int fd = RawHttp::connectLoopback(port);
            const QByteArray request = "GET / HTTP/1.1\r\n\r\n";
            ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
            const QByteArray bytes(chunk, 'x');
            qsizetype sent = 0;
            bool cutOff = false;
            QElapsedTimer clock;
            clock.start();
            while (!cutOff && sent < limit && clock.elapsed() < 20'000) {
                const ssize_t put = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                cutOff = put < 0 && errno != EAGAIN && errno != EWOULDBLOCK; // reset or closed by the server
                sent += std::max<ssize_t>(put, 0);
                if (chunk < 1024)
                    QThread::msleep(50);
            }
            ::close(fd);
            return cutOff;
        });
    };
    EXPECT_TRUE(cutOffAfter(1, 1'000)); // a trickle that never ends: closed after its second
    EXPECT_TRUE(cutOffAfter(256 * 1024, qsizetype(256) << 20)); // a flood: closed after its mebibyte
}

TEST(RemoteHttpTest, TenWrongCodesLockEveryoneOutButNotThePage)
{
    RemoteServerFixture remote;
    auto wrong = [&] { return remote.get("/api/state?code=0000"); };

    // Nine wrong, one right: the count starts again.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(wrong(), forbidden);
    EXPECT_EQ(RawHttp::statusLine(remote.api("/api/state")), "HTTP/1.1 200 OK");

    // Nine wrong; unreadable targets in between neither count nor forgive; the tenth locks.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(wrong(), forbidden);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(remote.get("/api/state?code=%zz"), badRequest);
    EXPECT_EQ(remote.get("/api/state"), forbidden); // a missing code counts too: the tenth

    EXPECT_EQ(remote.api("/api/state"), locked);
    EXPECT_EQ(remote.api("/api/cmd?a=blackout"), locked);
    EXPECT_FALSE(remote.engine().blackout());
    EXPECT_EQ(remote.get("/"), pageAnswer());
    EXPECT_EQ(remote.get("/nothing"), notFound);
}

TEST(RemoteHttpTest, ANewCodeRefusesTheOldOneOnceTheServerHasIt)
{
    RemoteServerFixture remote;
    remote.server.updateCode(QStringLiteral("5678"));
    bool taken = false;
    for (int i = 0; i < 8 && !taken; ++i) // the new code reaches the server thread a moment later
        taken = RawHttp::statusLine(remote.get("/api/state?code=5678")) == "HTTP/1.1 200 OK";
    ASSERT_TRUE(taken);
    EXPECT_EQ(remote.api("/api/state"), forbidden);
}

TEST(RemoteHttpTest, IdleConnectionsDelayNoOne)
{
    RemoteServerFixture remote;
    QList<int> idle;
    for (int i = 0; i < 20; ++i) {
        const int fd = RawHttp::connectLoopback(remote.server.listeningPort());
        ASSERT_GE(fd, 0);
        idle.append(fd);
    }
    EXPECT_EQ(remote.get("/"), pageAnswer());
    for (const int fd : idle)
        ::close(fd);
}

TEST(RemoteHttpTest, ABusyPortIsReportedAndRetriedAfterSwitchingOff)
{
    EngineFixture fixture;
    PlayerEngine &engine = fixture.make();
    auto taken = std::make_unique<QTcpServer>();
    ASSERT_TRUE(taken->listen(QHostAddress::LocalHost, 0));
    const quint16 port = taken->serverPort();

    RemoteServer server(QHostAddress::LocalHost, port);
    server.start(&engine, QStringLiteral("1234"));
    EXPECT_EQ(server.listeningPort(), 0);
    processEvents();
    EXPECT_EQ(engine.message(), QStringLiteral("Phone remote couldn’t start (port 8090 busy?)"));
    EXPECT_EQ(server.failure(), engine.message());

    // The failed listener stays until the remote is switched off: starting again changes nothing.
    taken.reset();
    server.start(&engine, QStringLiteral("1234"));
    EXPECT_EQ(server.listeningPort(), 0);

    server.stop();
    EXPECT_EQ(server.failure(), QString());
    server.start(&engine, QStringLiteral("1234"));
    EXPECT_EQ(server.listeningPort(), port);
    EXPECT_EQ(server.failure(), QString());
    EXPECT_EQ(RawHttp::statusLine(RawHttp::whileServing([port] { return RawHttp::exchange(port, "GET / HTTP/1.1\r\n\r\n"); }).bytes),
              "HTTP/1.1 200 OK");
}

TEST(RemoteHttpTest, StoppingEndsListeningAndStartingListensAgain)
{
    RemoteServerFixture remote;
    const quint16 port = remote.server.listeningPort();
    remote.server.stop();
    EXPECT_EQ(remote.server.listeningPort(), 0);
    // The socket closes on the server thread; a moment later nobody accepts.
    bool refused = false;
    for (int i = 0; i < 100 && !refused; ++i) {
        refused = RawHttp::whileServing([port] { return RawHttp::exchange(port, "GET / HTTP/1.1\r\n\r\n"); }).reset;
        if (!refused)
            QThread::msleep(10);
    }
    EXPECT_TRUE(refused);
}

TEST(RemoteHttpTest, GoingAwayWithARequestWaitingForTheMainThreadDoesNotHang)
{
    auto remote = std::make_unique<RemoteServerFixture>();
    const quint16 port = remote->server.listeningPort();
    // The main thread does not serve the hop: the request waits until the server goes. (The
    // state may be answered without the main thread; the session list never is.)
    auto reply = std::async(std::launch::async, [port] { return RawHttp::exchange(port, "GET /api/sessions?code=1234 HTTP/1.1\r\n\r\n"); });
    QThread::msleep(100);
    QElapsedTimer clock;
    clock.start();
    remote.reset();
    EXPECT_LT(clock.elapsed(), 5000);
    const RawHttp::Reply got = reply.get();
    // Either the failure body made it out before the thread ended, or nothing did.
    if (!got.bytes.isEmpty()) {
        EXPECT_EQ(got.bytes, answer("200 OK", "application/json", "[]"));
    }
}

} // namespace
