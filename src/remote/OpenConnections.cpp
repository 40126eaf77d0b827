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
    const auto oldest = std::find_if(m_open.begin(), m_open.end(), [](const QPointer<HttpExchange> &exchange) {
        return exchange && exchange->awaitingRequest();
    });
    if (oldest == m_open.end())
        return false;
    (*oldest)->close();
    m_open.erase(oldest);
    return true;
}

void OpenConnections::forgetEnded()
{
    std::erase_if(m_open, [](const QPointer<HttpExchange> &exchange) { return !exchange || exchange->ended(); });
}
