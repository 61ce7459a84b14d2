/*
 * Recomputes the doubled, capped wait from the failure count on each call.
 */
#include "backoff.h"

int Backoff::next()
{
    int wait = firstMs;
    for (int i = 0; i < m_failures && wait < maxMs; ++i)
        wait *= 2;
    if (m_failures < 1000)
        ++m_failures;
    return wait < maxMs ? wait : maxMs;
}
