// The waits between attempts to reach a broker or controller that is away.
#include "backoff.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Backoff, DoublesUpToFiveSecondsAndStartsOverAfterASuccess)
{
    Backoff backoff;
    std::vector<int> waits;
    for (int i = 0; i < 7; ++i)
        waits.push_back(backoff.next());
    EXPECT_EQ(waits, (std::vector<int>{500, 1000, 2000, 4000, 5000, 5000, 5000}));
    for (int i = 0; i < 5000; ++i)
        backoff.next();
    EXPECT_EQ(backoff.next(), 5000) << "no overflow after a long outage";
    backoff.reset();
    EXPECT_EQ(backoff.next(), 500);
}
