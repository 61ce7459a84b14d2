#ifndef TRX7150_BRIDGE_BACKOFF_H
#define TRX7150_BRIDGE_BACKOFF_H

// Waits between attempts to reach a peer that is away: 0.5 s, 1 s, 2 s,
// 4 s, then every 5 s, from the first failure after a success.
class Backoff
{
public:
    // The wait before the next attempt, in milliseconds; each call moves on.
    int next();
    void reset() { m_failures = 0; }
    int failures() const { return m_failures; }

    static constexpr int firstMs = 500;
    static constexpr int maxMs = 5000;

private:
    int m_failures = 0;
};

#endif
