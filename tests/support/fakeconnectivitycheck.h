#pragma once

#include "net/connectivitycheck.h"

// Connectivity set by the test. setReachable announces a change like the real check does;
// `calls` counts the questions asked.
class FakeConnectivityCheck : public ConnectivityCheck
{
public:
    explicit FakeConnectivityCheck(bool reachable = true) : m_reachable(reachable) {}

    QCoro::Task<bool> isReachable() override
    {
        ++calls;
        co_return m_reachable;
    }
    void startWatching() override { watching = true; }

    void setReachable(bool reachable)
    {
        if (reachable == m_reachable)
            return;
        m_reachable = reachable;
        emit statusChanged(reachable);
    }
    bool reachable() const { return m_reachable; }

    int calls = 0;
    bool watching = false;

private:
    bool m_reachable;
};
