// Time that moves only when the test says so; due work runs in time order (then in the order
// it was scheduled), each at its own moment, including work scheduled by work.
#pragma once

#include "Clock.h"

#include <map>
#include <utility>

class FakeClock : public Clock {
public:
    double now() const override { return m_now; }

    quint64 schedule(double seconds, Work work) override
    {
        const quint64 id = ++m_lastId;
        m_work.emplace(std::make_pair(m_now + std::max(seconds, 0.0), id), std::move(work));
        return id;
    }

    void cancel(quint64 id) override
    {
        for (auto it = m_work.begin(); it != m_work.end(); ++it) {
            if (it->first.second == id) {
                m_work.erase(it);
                return;
            }
        }
    }

    void advance(double seconds)
    {
        const double end = m_now + seconds;
        while (!m_work.empty() && m_work.begin()->first.first <= end) {
            auto first = m_work.begin();
            m_now = first->first.first;
            Work work = std::move(first->second);
            m_work.erase(first);
            work();
        }
        m_now = end;
    }

    int pending() const { return int(m_work.size()); }

private:
    double m_now = 1000;
    quint64 m_lastId = 0;
    std::map<std::pair<double, quint64>, Work> m_work;
};
