// The remote's open connections, oldest first, within a fixed number of places. Making room for
// a new one closes the oldest connection that is still waiting for its request, after a last
// look for a request that has come unnoticed; connections being answered keep their places
// until they end, bounded by their own time limits. Server thread only.
#pragma once

#include <QPointer>

#include <deque>

class HttpExchange;

class OpenConnections {
public:
    explicit OpenConnections(int places) : m_places(places) {}

    // False when every place is taken by a connection being answered: the newcomer is the one
    // to go.
    bool makeRoom();
    void add(HttpExchange *exchange);
    // Closes the oldest connection still waiting for its request; false when there is none.
    bool closeOldestIdle();

private:
    void forgetEnded();

    const int m_places;
    std::deque<QPointer<HttpExchange>> m_open;
};
