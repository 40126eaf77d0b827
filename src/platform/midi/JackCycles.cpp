#include "JackCycles.h"

#include <jack/jack.h>

#include <thread>

namespace {

// How often a waiting thread looks at the count: a small part of a period (21 ms here).
constexpr auto pollEvery = std::chrono::milliseconds(1);

} // namespace

std::unique_ptr<JackCycles> JackCycles::open(const std::string &clientName)
{
    jack_client_t *client = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
    if (!client)
        return nullptr;
    std::unique_ptr<JackCycles> cycles(new JackCycles(client));
    if (jack_set_process_callback(client, &JackCycles::process, cycles.get()) != 0
        || jack_activate(client) != 0)
        return nullptr; // the destructor closes the client
    return cycles;
}

JackCycles::JackCycles(jack_client_t *client)
    : m_client(client)
{
}

JackCycles::~JackCycles()
{
    // Closing waits for a running cycle, so the callback never outlives this object.
    jack_client_close(m_client);
}

int JackCycles::process(quint32, void *self)
{
    static_cast<JackCycles *>(self)->m_count.fetch_add(1, std::memory_order_release);
    return 0;
}

quint64 JackCycles::count() const
{
    return m_count.load(std::memory_order_acquire);
}

bool JackCycles::waitCarried(quint64 counted, std::chrono::milliseconds limit) const
{
    // Cycles run one after another, and this client's part may come anywhere in one. The cycle
    // counted next may have begun before the moment of `counted`; the one after it began after
    // that moment, so the writing port gave up its messages in it and the reading ports took
    // them; that cycle has ended once a third one begins.
    const quint64 target = counted + 3;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (count() < target) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pollEvery);
    }
    return true;
}
