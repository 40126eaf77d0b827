// The server against peers that hold connections open without asking: a silent connection is
// closed after the idle limit, the open connections stay within their number (the oldest
// silent ones make way), and with no descriptor left in the process the server waits for one
// without spinning and answers once there is room again.
#include "RemotePage.h"
#include "RemoteServerFixture.h"

#include <QDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <future>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>

namespace {

constexpr int waitLimitMs = 20'000;

const QByteArray pageRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

QByteArray pageAnswer()
{
    return RawHttp::answer("200 OK", "text/html; charset=utf-8", RemotePage::bytes());
}

// The server has closed this connection: its end of the stream (or a reset) is there to read.
bool closedByServer(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Connections the server holds open on `port`: the descriptors of this process that are
// sockets bound to it and not listening, whatever state their connection is in.
int serverConnections(quint16 port)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    int count = 0;
    for (int fd = 0; fd < int(limit.rlim_cur); ++fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t flagLength = sizeof listening;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port
            && ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagLength) == 0 && !listening)
            ++count;
    }
    return count;
}

// Runs the event loop until `condition` holds or the limit passes.
template <typename Condition> bool waitFor(Condition condition, int limitMs = waitLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

struct IdleClients {
    std::vector<int> fds;
    ~IdleClients()
    {
        for (const int fd : fds)
            ::close(fd);
    }
};

} // namespace

TEST(RemoteConnectionLimitsTest, ASilentConnectionIsClosedAfterTheIdleLimitAndAnAskingOneIsAnswered)
{
    RemoteServerFixture remote(ConnectionLimits{256, 1000});
    const quint16 port = remote.server.listeningPort();
    IdleClients silent;
    silent.fds.push_back(RawHttp::connectLoopback(port));
    ASSERT_GE(silent.fds.front(), 0);
    EXPECT_TRUE(waitFor([&] { return closedByServer(silent.fds.front()); }))
        << "waited for the server to close a connection that sent nothing";

    // A request that comes late but within the limit is answered as usual.
    const int late = RawHttp::connectLoopback(port);
    ASSERT_GE(late, 0);
    QThread::msleep(50);
    silent.fds.push_back(late);
    ASSERT_EQ(::send(late, pageRequest.constData(), size_t(pageRequest.size()), MSG_NOSIGNAL), pageRequest.size());
    QByteArray reply;
    char buffer[65536];
    for (ssize_t got; (got = ::recv(late, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, got);
    EXPECT_EQ(reply, pageAnswer());
}

TEST(RemoteConnectionLimitsTest, BeyondTheCapTheOldestSilentConnectionsMakeWay)
{
    RemoteServerFixture remote;
    const quint16 port = remote.server.listeningPort();
    const int places = ConnectionLimits{}.maxOpen;
    constexpr int beyond = 40;
    IdleClients idle;
    for (int i = 0; i < places + beyond; ++i) {
        const int fd = RawHttp::connectLoopback(port);
        ASSERT_GE(fd, 0) << "connection " << i;
        idle.fds.push_back(fd);
    }
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(idle.fds.begin(), idle.fds.begin() + beyond, closedByServer);
    })) << "waited for the server to close the " << beyond << " oldest silent connections";
    for (int i = beyond; i < places + beyond; ++i)
        ASSERT_FALSE(closedByServer(idle.fds[size_t(i)])) << "connection " << i << " of the newest " << places;
    EXPECT_EQ(serverConnections(port), places);

    // A phone still gets its page: the oldest silent connection left makes way for it.
    EXPECT_EQ(remote.get("/"), pageAnswer());
    EXPECT_TRUE(closedByServer(idle.fds[beyond]));
    EXPECT_FALSE(closedByServer(idle.fds[beyond + 1]));
}

// Thousands of connections attempted as fast as one client can make them, kept open and silent,
// while a phone asks for the page: it is answered, and the server ends up holding no more than
// its places, however many descriptors the process may have.
TEST(RemoteConnectionLimitsTest, AFloodOfSilentConnectionsLeavesThePhoneAnsweredAndTheServerWithinItsPlaces)
{
    RemoteServerFixture remote;
    const quint16 port = remote.server.listeningPort();
    constexpr int flood = 3000;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < rlim_t(2 * flood + 200)) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2 * flood + 200);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    ASSERT_GE(limit.rlim_cur, rlim_t(flood + 400)) << "the test needs descriptors for its own client";

    IdleClients idle;
    std::atomic<int> attempted = 0;
    auto flooding = std::async(std::launch::async, [&] {
        std::vector<int> made;
        for (; attempted < flood; ++attempted) {
            const int fd = RawHttp::connectLoopback(port, 15000);
            if (fd >= 0)
                made.push_back(fd);
        }
        return made;
    });

    QByteArray duringFlood;
    while (attempted < flood) {
        if (duringFlood.isEmpty() && attempted > flood / 10)
            duringFlood = RawHttp::whileServing([port] { return RawHttp::exchange(port, pageRequest); }).bytes;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    idle.fds = flooding.get();
    EXPECT_GT(idle.fds.size(), size_t(flood) * 9 / 10);
    EXPECT_EQ(duringFlood, pageAnswer());

    const int places = ConnectionLimits{}.maxOpen;
    ASSERT_TRUE(waitFor([&] { return closedByServer(idle.fds[idle.fds.size() - size_t(places) - 1]); }))
        << "waited for the server to take every connection of the flood";
    EXPECT_EQ(serverConnections(port), places);
    EXPECT_EQ(remote.get("/"), pageAnswer());
}

namespace {

// Takes every descriptor the process has left (under a lowered limit) and gives them back.
class DescriptorFill {
public:
    DescriptorFill()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size() + 64);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        fill();
    }
    ~DescriptorFill()
    {
        release(m_fds.size());
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    void fill()
    {
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                m_full = errno == EMFILE;
                break;
            }
            m_fds.push_back(fd);
        }
    }
    void release(size_t count)
    {
        for (size_t i = 0; i < count && !m_fds.empty(); ++i) {
            ::close(m_fds.back());
            m_fds.pop_back();
        }
    }
    bool full() const { return m_full; }

private:
    rlimit m_saved{};
    bool m_full = false;
    std::vector<int> m_fds;
};

// A socket made now, connected later: connecting takes no descriptor.
int unconnectedSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{15, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

bool connectAndAsk(int fd, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::send(fd, pageRequest.constData(), size_t(pageRequest.size()), MSG_NOSIGNAL) == pageRequest.size();
}

QByteArray readAll(int fd)
{
    QByteArray reply;
    char buffer[65536];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, got);
    return reply;
}

double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

TEST(RemoteConnectionLimitsTest, OutOfDescriptorsTheServerWaitsWithoutSpinningAndAnswersOnceThereIsRoom)
{
    RemoteServerFixture remote;
    const quint16 port = remote.server.listeningPort();
    // The server thread is up and accepting before the descriptors run out, and holds nothing.
    ASSERT_EQ(remote.get("/"), pageAnswer());
    ASSERT_TRUE(waitFor([&] { return serverConnections(port) == 0; })) << "waited for the server to close the first exchange";

    // Nothing the server could close: it can only wait.
    const int phone = unconnectedSocket();
    ASSERT_GE(phone, 0);
    {
        DescriptorFill fill;
        ASSERT_TRUE(fill.full());
        ASSERT_TRUE(connectAndAsk(phone, port));
        // The waiting connection keeps the listening socket readable for a whole second.
        const double cpuBefore = processCpuSeconds();
        QThread::msleep(1000);
        const double cpu = processCpuSeconds() - cpuBefore;
        EXPECT_LT(cpu, 0.3) << "seconds of processor time while the connection could not be taken";
        pollfd answer{phone, POLLIN, 0};
        EXPECT_EQ(::poll(&answer, 1, 0), 0) << "answered without a descriptor";
        fill.release(4);
        EXPECT_EQ(readAll(phone), pageAnswer());
    }
    ::close(phone);

    // A silent connection the server holds makes way for the phone.
    IdleClients idle;
    idle.fds.push_back(RawHttp::connectLoopback(port));
    ASSERT_TRUE(waitFor([&] { return serverConnections(port) == 1; })) << "waited for the server to take the silent connection";
    const int second = unconnectedSocket();
    ASSERT_GE(second, 0);
    idle.fds.push_back(second);
    DescriptorFill fill;
    ASSERT_TRUE(fill.full());
    ASSERT_TRUE(connectAndAsk(second, port));
    EXPECT_EQ(readAll(second), pageAnswer());
    EXPECT_TRUE(closedByServer(idle.fds.front()));
}
