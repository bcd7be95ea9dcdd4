#pragma once

#include <cstdint>

namespace sim {

// A small fixed-seed generator (xorshift64*), so the demo shop is the same on every machine and
// every run; the standard distributions are not portable between libraries.
class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    std::uint64_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // A whole number in [low, high].
    int between(int low, int high)
    {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // True with the given chance in percent.
    bool chance(int percent) { return between(0, 99) < percent; }

private:
    std::uint64_t m_state;
};

} // namespace sim
