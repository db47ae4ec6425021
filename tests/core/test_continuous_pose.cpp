// Continuous pose: the fit from the previous rotation and the choice between
// it and the one-shot estimate.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include "core_state.h"
#include "continuous_pose_internal.h"
#include "pose_fixture.h"

#include <cmath>
#include <cstring>

using namespace posefix;

namespace {

class ContinuousPose : public ::testing::Test {
protected:
    void SetUp() override
    {
        mvFittingMode = 0;
        const double dist[4] = {320.0, 240.0, 0.0, 1.0};
        MVParam p = testParam(dist);
        mvInitCparam(&p);
        std::memcpy(cpara, p.mat, sizeof cpara);
    }
    mvtest::CoreStateGuard state_;
    double cpara[3][4];
};

void expectSamePose(const double a[3][4], const double b[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(a[i][j], b[i][j]) << i << "," << j;
}

// Stand-ins for the two estimates, with errors set by the test.
double g_prev_err, g_one_err;
int g_one_calls;
double fakeFromPrev(MVMarkerInfo *, double[3][4], double[2], double, double conv[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) conv[i][j] = 1.0;
    return g_prev_err;
}
double fakeOneShot(MVMarkerInfo *, double[2], double, double conv[3][4])
{
    g_one_calls++;
    if (g_one_err < 0.0) return -1.0; // no pose written
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) conv[i][j] = 2.0;
    return g_one_err;
}

} // namespace

TEST(ContinuousChoice, FallbackRules)
{
    const double nan = std::nan("");
    struct Case {
        double prev_err, one_err;
        bool tried;
        double result;
        double pose; // 1: continuous, 2: one-shot
    } cases[] = {
        {0.4, 0.1, false, 0.4, 1},  // good enough: no fallback even if it would be better
        {1.0, 0.1, false, 1.0, 1},  // exactly 1.0 does not count as above
        {nan, 0.1, false, nan, 1},  // not a number does not count either
        {1.5, 1.5, true, 1.5, 1},   // a tie keeps the continuous estimate
        {1.5, 3.0, true, 1.5, 1},   // worse one-shot
        {1.5, 1.2, true, 1.2, 2},   // better one-shot replaces it
        {1.5, -1.0, true, -1.0, 1}, // failed one-shot: -1.0, conv keeps the continuous pose
    };
    for (const auto &cs : cases) {
        g_prev_err = cs.prev_err;
        g_one_err = cs.one_err;
        g_one_calls = 0;
        MVMarkerInfo info;
        std::memset(&info, 0, sizeof info);
        double prev[3][4] = {{0}}, center[2] = {0, 0}, conv[3][4];
        double err =
            mvGetTransMatContWith(fakeFromPrev, fakeOneShot, &info, prev, center, 80, conv);
        if (std::isnan(cs.result)) EXPECT_TRUE(std::isnan(err));
        else EXPECT_EQ(cs.result, err) << cs.prev_err << " " << cs.one_err;
        EXPECT_EQ(cs.tried ? 1 : 0, g_one_calls) << cs.prev_err << " " << cs.one_err;
        EXPECT_EQ(cs.pose, conv[1][2]) << cs.prev_err << " " << cs.one_err;
    }
}

TEST_F(ContinuousPose, RefinesThePreviousRotationAndIgnoresItsTranslation)
{
    double truth[3][4], prev[3][4], center[2] = {10, -5};
    markerPose(deg(25), deg(40), deg(60), 15, -30, 480, truth);
    MVMarkerInfo info = markerRecord(cpara, truth, center, 80, 2, 0.05);
    markerPose(deg(27), deg(38), deg(61), 0, 0, 0, prev); // last frame's rotation

    double direct[3][4];
    const double e_direct = mvGetTransMatFromPrev(&info, prev, center, 80, direct);
    ASSERT_LE(e_direct, 1.0);

    double conv[3][4];
    EXPECT_EQ(e_direct, mvGetTransMatCont(&info, prev, center, 80, conv));
    expectSamePose(direct, conv);
    double r[3][3], t[3][3];
    rotOf(conv, r);
    rotOf(truth, t);
    EXPECT_LT(rotationErrorDeg(r, t), 0.5);
    EXPECT_NEAR(conv[2][3], truth[2][3], 0.01 * truth[2][3]);

    // Another translation in the previous pose changes nothing.
    double moved[3][4], conv2[3][4];
    std::memcpy(moved, prev, sizeof moved);
    moved[0][3] = 1e3;
    moved[1][3] = -7;
    moved[2][3] = 2e4;
    EXPECT_EQ(e_direct, mvGetTransMatCont(&info, moved, center, 80, conv2));
    expectSamePose(conv, conv2);

    // The previous pose and the result may be one array.
    double same[3][4];
    std::memcpy(same, prev, sizeof same);
    EXPECT_EQ(e_direct, mvGetTransMatCont(&info, same, center, 80, same));
    expectSamePose(conv, same);
}

TEST_F(ContinuousPose, FallsBackToTheOneShotEstimateWhenItIsBetter)
{
    double truth[3][4], prev[3][4], center[2] = {0, 0};
    markerPose(deg(-40), deg(50), deg(120), -20, 25, 600, truth);
    MVMarkerInfo info = markerRecord(cpara, truth, center, 80, 1, 0.05);
    // A previous rotation far from this one (the marker turned by 130 degrees
    // and tilted the other way): the search does not find its way from there.
    markerPose(deg(90), 0, 0, 0, 0, 0, prev);

    double from_prev[3][4], one_shot[3][4], conv[3][4];
    const double e_prev = mvGetTransMatFromPrev(&info, prev, center, 80, from_prev);
    const double e_one = mvGetTransMat(&info, center, 80, one_shot);
    ASSERT_GT(e_prev, 1.0);
    ASSERT_GE(e_one, 0.0);
    ASSERT_LT(e_one, e_prev);
    EXPECT_EQ(e_one, mvGetTransMatCont(&info, prev, center, 80, conv));
    expectSamePose(one_shot, conv);

    // With degenerate lines the one-shot estimate fails: -1.0, and the
    // continuous estimate stays in conv.
    std::memcpy(info.line[3], info.line[1], sizeof info.line[1]);
    EXPECT_EQ(-1.0, mvGetTransMatCont(&info, prev, center, 80, conv));
    expectSamePose(from_prev, conv);
}
