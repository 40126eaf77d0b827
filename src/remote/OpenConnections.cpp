#include "OpenConnections.h"

#include "HttpExchange.h"

#include <algorithm>

bool OpenConnections::makeRoom()
{
    forgetEnded();
    return int(m_open.size()) < m_places || closeOldestIdle();
}

void OpenConnections::add(HttpExchange *exchange)
{
    if (exchange && !exchange->ended())
        m_open.push_back(exchange);
}

bool OpenConnections::closeOldestIdle()
{
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
        HttpExchange *exchange = *it;
        if (!exchange || !exchange->awaitingRequest())
            continue;
        // A request that came while the server was busy elsewhere is answered, not dropped with
        // its connection (closing on unread bytes would even reset it).
        if (!exchange->stillAwaitingRequest()) {
            if (!exchange->ended())
                continue;
            m_open.erase(it); // the client had gone: its place is free
            return true;
        }
        exchange->close();
        m_open.erase(it);
        return true;
    }
    return false;
}

void OpenConnections::forgetEnded()
{
    std::erase_if(m_open, [](const QPointer<HttpExchange> &exchange) { return !exchange || exchange->ended(); });
}
