// State of the core library at load, before anything installs a camera or resets the timer.
#include <MV/mv.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>

TEST(InstalledCamera, ZeroAtLoadAndTimerCountsFromEpoch)
{
    static const MVParam zp = {};
    static const MVSParam zs = {};
    static const double zm[3][4] = {};
    EXPECT_EQ(std::memcmp(&mvParam, &zp, sizeof zp), 0);
    EXPECT_EQ(std::memcmp(&mvsParam, &zs, sizeof zs), 0);
    EXPECT_EQ(std::memcmp(mvsMatR2L, zm, sizeof zm), 0);
    EXPECT_EQ(mvImXsize, 0);
    EXPECT_EQ(mvImYsize, 0);
    EXPECT_NEAR(mvUtilTimer(), (double)std::time(nullptr), 2.0);
}
