// Pose composition and inversion, quaternion conversions, timer and sleep.
#include <MV/util.h>

#include "pose_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using posefix::axisRotation;

// Checks the pose helpers against results worked out another way. pose() builds 3x4 inputs from an
// axis and an angle, apply() moves a point through a pose, and expectPoseNear() compares two poses
// entry by entry. Products are checked by moving a point step by step, inverses by composing back
// to the identity, and quaternions by known values and round trips. Where a call must refuse its
// input, the outputs are filled beforehand so that any write shows. The last two tests cover the
// timer, whose zero is shared library state they reset first, and sleep.
void pose(double ax, double ay, double az, double angle, double tx, double ty, double tz,
          double p[3][4])
{
    double r[3][3];
    axisRotation(ax, ay, az, angle, r);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) p[i][j] = r[i][j];
    }
    p[0][3] = tx;
    p[1][3] = ty;
    p[2][3] = tz;
}

// Rotation first, then translation. out must not be the same array as x, since out[0] is written
// before x[0] is read for out[1].
void apply(double p[3][4], const double x[3], double out[3])
{
    for (int i = 0; i < 3; i++) out[i] = p[i][0] * x[0] + p[i][1] * x[1] + p[i][2] * x[2] + p[i][3];
}

// A tolerance of 0 demands equal values, and a NaN entry fails at any tolerance.
void expectPoseNear(double a[3][4], double b[3][4], double tol)
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
    }
}

// Not const because the functions it is passed to take plain double rows; tests must only read it.
double identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

} // namespace

TEST(PoseUtil, MatMulAppliesSecondArgumentFirst)
{
    double a[3][4], b[3][4], ab[3][4];
    // The two rotations have different axes and so do not commute: a product taken in the wrong
    // order would move the point elsewhere.
    pose(1, 2, 3, 0.7, 10, -20, 300, a);
    pose(-1, 0.5, 2, -1.2, 4, 5, 6, b);
    ASSERT_EQ(mvUtilMatMul(a, b, ab), 0);
    const double x[3] = {1.5, -2.5, 7.0};
    double bx[3], abx[3], direct[3];
    apply(b, x, bx);
    apply(a, bx, abx);
    apply(ab, x, direct);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(direct[i], abx[i], 1e-9);

    double out[3][4];
    // Multiplying by 1 and adding 0 rounds nothing, so the result can be compared with tolerance
    // 0.
    mvUtilMatMul(a, identity, out);
    expectPoseNear(out, a, 0);
    mvUtilMatMul(identity, a, out);
    expectPoseNear(out, a, 0);
}

TEST(PoseUtil, MatInvCases)
{
    double shift[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    double inv[3][4];
    ASSERT_EQ(mvUtilMatInv(shift, inv), 0);
    double want[3][4] = {{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}};
    expectPoseNear(inv, want, 1e-15);

    double rot[3][4];
    // For a pure rotation the inverse is the transpose, hence inv[i][j] against rot[j][i] below.
    pose(0.3, -1, 0.2, 2.1, 0, 0, 0, rot);
    ASSERT_EQ(mvUtilMatInv(rot, inv), 0);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) EXPECT_NEAR(inv[i][j], rot[j][i], 1e-14);
        EXPECT_NEAR(inv[i][3], 0.0, 1e-14);
    }

    // Any invertible affine map, in place, composes to the identity.
    double affine[3][4] = {{2, 0.5, 0, 10}, {0, 3, 1, -4}, {1, 0, 4, 7}};
    double copy[3][4], back[3][4];
    // The in-place call overwrites affine with its inverse, so the original is kept for composing
    // in both orders. The 3x3 part has determinant 24.5 and is no rotation, so merely transposing
    // it would fail here.
    std::memcpy(copy, affine, sizeof affine);
    ASSERT_EQ(mvUtilMatInv(affine, affine), 0);
    mvUtilMatMul(copy, affine, back);
    expectPoseNear(back, identity, 1e-12);
    mvUtilMatMul(affine, copy, back);
    expectPoseNear(back, identity, 1e-12);
}

TEST(PoseUtil, MatInvRefusesASingularPoseAndLeavesTheResult)
{
    // Rotation parts that cannot be inverted, whatever their translation; the
    // zero pose is what a sample holds before its first estimate.
    const double nan = std::nan("");
    // In the column case 1 + 2 = 3, 4 + 5 = 9 and -1 + 0.5 = -0.5, so the determinant is 0 though
    // no entry is. The NaN case needs more than a comparison with 0, which is false for NaN.
    struct Case {
        const char *what;
        double s[3][4];
    } cases[] = {
        {"flat", {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 0, 3}}},
        {"zero", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"two equal rows", {{0.6, 0.8, 0, 5}, {0.6, 0.8, 0, -5}, {0, 0, 1, 9}}},
        {"column sum of the others", {{1, 2, 3, 0}, {4, 5, 9, 0}, {-1, 0.5, -0.5, 0}}},
        {"not a number", {{nan, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
    };
    for (Case &c : cases) {
        double result[3][4];
        // A marker value: any entry that no longer holds 7.0 was written despite the refusal.
        for (auto &row : result)
            for (double &v : row) v = 7.0;
        EXPECT_EQ(mvUtilMatInv(c.s, result), -1) << c.what;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 4; j++) EXPECT_EQ(result[i][j], 7.0) << c.what;
        // In place the source itself stays as it was.
        double copy[3][4];
        std::memcpy(copy, c.s, sizeof copy);
        EXPECT_EQ(mvUtilMatInv(c.s, c.s), -1) << c.what;
        // Compared as bytes, because the NaN in the last case is not equal to itself under ==.
        EXPECT_EQ(std::memcmp(copy, c.s, sizeof copy), 0) << c.what;
    }
}

TEST(PoseUtil, QuaternionSignConvention)
{
    double rz90[3][4] = {{0, -1, 0, 4}, {1, 0, 0, 5}, {0, 0, 1, 6}};
    double q[4] = {9, 9, 9, 9}, p[3] = {9, 9, 9};
    ASSERT_EQ(mvUtilMat2QuatPos(rz90, q, p), 0);
    EXPECT_NEAR(q[0], 0.0, 1e-15);
    EXPECT_NEAR(q[1], 0.0, 1e-15);
    // Half of 90 degrees is 45, so the size is sin 45 = sqrt(0.5); the minus sign is the
    // convention being pinned down.
    EXPECT_NEAR(q[2], -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(q[3], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(p[0], 4.0);
    EXPECT_EQ(p[1], 5.0);
    EXPECT_EQ(p[2], 6.0);

    double back[3][4];
    ASSERT_EQ(mvUtilQuatPos2Mat(q, p, back), 0);
    expectPoseNear(back, rz90, 1e-15);

    double unit[4] = {0, 0, 0, 1}, zero[3] = {0, 0, 0};
    mvUtilQuatPos2Mat(unit, zero, back);
    expectPoseNear(back, identity, 0);
    mvUtilMat2QuatPos(identity, q, p);
    EXPECT_EQ(q[0], 0.0);
    EXPECT_EQ(q[1], 0.0);
    EXPECT_EQ(q[2], 0.0);
    EXPECT_EQ(q[3], 1.0);

    // The rotation is the transpose of the textbook matrix of (x, y, z, w):
    // the axis (x, y, z)/sin(a/2) turns by -a.
    double axis[3] = {1, 2, -2};
    // n is the length of the axis, sqrt(1 + 4 + 4) = 3, and makes qa a unit quaternion.
    double a = 0.8, n = 3.0;
    double qa[4] = {axis[0] / n * std::sin(a / 2), axis[1] / n * std::sin(a / 2),
                    axis[2] / n * std::sin(a / 2), std::cos(a / 2)};
    double r[3][3];
    axisRotation(axis[0], axis[1], axis[2], -a, r);
    mvUtilQuatPos2Mat(qa, zero, back);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) EXPECT_NEAR(back[i][j], r[i][j], 1e-14);
    }
}

TEST(PoseUtil, QuaternionRoundTripAndNegativeTrace)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int k = 0; k < 50; k++) {
        // q and -q are the same rotation, so w is kept positive to make the comparison by
        // component valid. After scaling w is at least 0.2 / sqrt(3.04) = 0.115, which keeps the
        // trace, 4w² - 1, above -0.95 and clear of the refused range tested below.
        double q[4] = {u(rng), u(rng), u(rng), std::fabs(u(rng)) + 0.2};
        double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (double &v : q) v /= n;
        double pos[3] = {u(rng), u(rng), u(rng)}, m[3][4], q2[4], pos2[3];
        mvUtilQuatPos2Mat(q, pos, m);
        ASSERT_EQ(mvUtilMat2QuatPos(m, q2, pos2), 0);
        for (int i = 0; i < 4; i++) EXPECT_NEAR(q2[i], q[i], 1e-12);
        for (int i = 0; i < 3; i++) EXPECT_EQ(pos2[i], pos[i]);
    }
    // Half-turns about x and y: trace -1 - 2*0.1 < -1.
    double m[3][4] = {{-0.9, 0, 0, 0}, {0, -0.9, 0, 0}, {0, 0, -0.3, 0}};
    double q[4] = {5, 5, 5, 5}, p[3] = {5, 5, 5};
    EXPECT_EQ(mvUtilMat2QuatPos(m, q, p), -1);
    for (double v : q) EXPECT_EQ(v, 5.0);
    for (double v : p) EXPECT_EQ(v, 5.0);
}

TEST(PoseUtil, TimerCountsWholeMilliseconds)
{
    mvUtilTimerReset();
    double t = mvUtilTimer();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
    for (int k = 0; k < 20; k++) {
        double v = mvUtilTimer();
        // The timer reads in seconds: 0.012 becomes 12, a whole number. The tolerance absorbs the
        // rounding of fractions that binary cannot hold exactly.
        EXPECT_NEAR(v * 1000.0, std::round(v * 1000.0), 1e-6) << v;
    }
    mvUtilTimerReset();
    EXPECT_LT(mvUtilTimer(), 1.0);
}

TEST(PoseUtil, SleepReturnsAtOnce)
{
    // A steady clock is not moved by changes to the system time; the single limit of 10 seconds
    // covers all three calls together, including zero and a negative time.
    auto start = std::chrono::steady_clock::now();
    mvUtilSleep(3600 * 1000);
    mvUtilSleep(0);
    mvUtilSleep(-5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
