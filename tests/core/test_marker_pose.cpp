// Marker pose estimation: the fit of translation and rotation, centring,
// corner pairing, fitting modes, repetition and refusals.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include "core_state.h"
#include "pose_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace posefix;

namespace {

// Installs the test camera (with the given distortion) and restores the
// core's settings afterwards.
class MarkerPose : public ::testing::Test {
protected:
    // The base members are set up before each test, so every test starts with the same installed
    // camera and with matching copies of it in cpara and dist_factor. Tests hand those copies to
    // the entries that take a camera explicitly, while mvGetTransMat, mvGetTransMat2 and
    // mvGetTransMat4 get no camera argument and depend on the installation.
    void SetUp() override
    {
        const double dist[4] = {321.5, 238.0, 40.0, 0.98};
        MVParam p = testParam(dist);
        mvInitCparam(&p);
        std::memcpy(cpara, p.mat, sizeof cpara);
        std::memcpy(dist_factor, dist, sizeof dist);
    }

    // As a member it is built before SetUp runs and destroyed after the test body, so it brackets
    // both the installation above and each change a test makes to mvFittingMode.
    mvtest::CoreStateGuard state_;
    double cpara[3][4];
    double dist_factor[4];
};

// Used to load output arrays with a marker value, so that a refused call can be shown to have
// written nothing.
void fill(double *p, int n, double v)
{
    for (int i = 0; i < n; i++) p[i] = v;
}

// The comparison is exact on purpose: it asks whether the marker value from fill survived, not
// whether a result is close to it.
bool allEqual(const double *p, int n, double v)
{
    for (int i = 0; i < n; i++)
        if (p[i] != v) return false;
    return true;
}

// Compares without a tolerance, so it is only fit for two calls that should run the same
// arithmetic on the same numbers. A NaN in either pose fails it, since NaN is unequal to itself.
void expectSamePose(const double a[3][4], const double b[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(a[i][j], b[i][j]) << i << "," << j;
}

// The rotation argument of the fit is both start value and result. This checks that on success it
// ends up bit-equal to the left 3x3 part of the returned pose.
void expectRotIsConv(const double rot[3][3], const double conv[3][4])
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(rot[i][j], conv[i][j]);
}

// The square's corners as the planar entries take them.
void squareModel(const double center[2], double width, double ppos3d[4][2])
{
    // modelCorner fills three coordinates; only X and Y are kept, because the planar entries take
    // the model as lying in Z = 0.
    for (int k = 0; k < 4; k++) {
        double p[3];
        modelCorner(k, center, width, p);
        ppos3d[k][0] = p[0];
        ppos3d[k][1] = p[1];
    }
}

// Angles are in degrees and go through deg before use; tx, ty and tz are in the same unit as the
// marker width.
struct PoseCase {
    double spin, tilt, tilt_dir, tx, ty, tz;
};
// The set mixes steep and shallow tilts, both signs of spin, and distances from 250 to 900. The
// last case is almost frontal, with only 5 degrees of tilt and no sideways offset.
const PoseCase kPoses[] = {{10, 30, 20, 20, -10, 400},
                           {-75, 55, 200, -60, 40, 700},
                           {160, 15, -80, 5, 5, 250},
                           {30, 45, 90, 100, 60, 900},
                           {0, 5, 0, 0, 0, 300}};
const double kNear[3] = {30, -20, 350}, kFar[3] = {-90, 70, 1100};

} // namespace

// Neither SetUp nor this test assigns the mode, so 1 is the value the library starts with. In a
// shared process this also relies on the other tests' changes being undone by state_.
TEST_F(MarkerPose, FittingModeIsOneAtLoad)
{
    EXPECT_EQ(1, mvFittingMode);
}

TEST_F(MarkerPose, ExactProjectionsGiveBackThePose)
{
    // Mode 0 takes the image points as they are given. The points here come from the plain
    // projection with no distortion applied, so the true pose leaves no residual.
    mvFittingMode = 0;
    const double center[2] = {0, 0};
    // Four points lie in Z = 0 and four at Z 40 or 45, so the general entry gets a model that is
    // not flat. The uneven last two points break its symmetry.
    const double cube[8][3] = {{-30, -30, 0},  {30, -30, 0},  {30, 30, 0},  {-30, 30, 0},
                               {-20, -20, 40}, {20, -20, 40}, {20, 20, 45}, {-20, 25, 40}};
    for (const auto &pc : kPoses) {
        double conv[3][4], truth[3][3];
        markerPose(deg(pc.spin), deg(pc.tilt), deg(pc.tilt_dir), pc.tx, pc.ty, pc.tz, conv);
        rotOf(conv, truth);

        double ppos3d[4][2], ppos2d[4][2], rot[3][3], out[3][4];
        squareModel(center, 80, ppos3d);
        for (int k = 0; k < 4; k++) {
            double p[3] = {ppos3d[k][0], ppos3d[k][1], 0};
            project(cpara, conv, p, ppos2d[k]);
        }
        // The call overwrites rot, so the true rotation is copied in afresh for each fit.
        std::memcpy(rot, truth, sizeof rot);
        double err = mvGetTransMat3(rot, ppos2d, ppos3d, 4, out, dist_factor, cpara);
        // The angles of the start rotation are read back through acos, which
        // costs about half of the digits.
        EXPECT_LT(err, 1e-10) << pc.spin;
        // The first three columns are rotation entries of size at most 1, the fourth holds lengths
        // of up to several hundred, hence the looser bound for j == 3.
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 4; j++) EXPECT_NEAR(conv[i][j], out[i][j], j == 3 ? 1e-4 : 1e-7);
        expectRotIsConv(rot, out);

        double pts2d[8][2];
        double pts3d[8][3];
        std::memcpy(pts3d, cube, sizeof cube);
        for (int k = 0; k < 8; k++) project(cpara, conv, pts3d[k], pts2d[k]);
        // rot now holds the planar fit's result; without this reset the second entry would be
        // tested from a different start than the first.
        std::memcpy(rot, truth, sizeof rot);
        err = mvGetTransMat5(rot, pts2d, pts3d, 8, out, dist_factor, cpara);
        EXPECT_LT(err, 1e-10) << pc.spin;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 4; j++) EXPECT_NEAR(conv[i][j], out[i][j], j == 3 ? 1e-4 : 1e-7);
        expectRotIsConv(rot, out);
    }
}

TEST_F(MarkerPose, FittingModeOneFitsTheObservedPositions)
{
    double conv[3][4], start[3][3];
    markerPose(deg(20), deg(35), deg(60), 30, -20, 450, conv);
    rotOf(conv, start);
    // Changing one entry by 0.02 also makes the start slightly non-orthonormal, so a fit that
    // merely handed its start back would not reproduce the pose.
    start[0][1] += 0.02; // a start that needs refining
    const double center[2] = {0, 0};
    double ppos3d[4][2], ideal[4][2], observed[4][2];
    squareModel(center, 80, ppos3d);
    for (int k = 0; k < 4; k++) {
        double p[3] = {ppos3d[k][0], ppos3d[k][1], 0};
        project(cpara, conv, p, ideal[k]);
        // Builds by hand the distorted positions that belong to the ideal corners, so that both
        // kinds of input describe the same view.
        mvParamIdeal2Observ(dist_factor, ideal[k][0], ideal[k][1], &observed[k][0],
                            &observed[k][1]);
    }
    // Each call works on its own copy of start, since the fit overwrites its rotation. The three
    // modes can therefore be compared bit for bit. The mode is a global and stays set after the
    // call.
    auto fit = [&](int mode, double pts[4][2], double out[3][4]) {
        mvFittingMode = mode;
        double rot[3][3];
        std::memcpy(rot, start, sizeof rot);
        return mvGetTransMat3(rot, pts, ppos3d, 4, out, dist_factor, cpara);
    };
    double m1[3][4], m0[3][4], m2[3][4], exact[3][4];
    const double e1 = fit(1, ideal, m1);
    const double e0 = fit(0, observed, m0);
    // Mode 1 given ideal corners must equal mode 0 given the corners already distorted by hand,
    // which shows that mode 1 applies the same conversion to its input.
    EXPECT_EQ(e0, e1);
    expectSamePose(m0, m1);
    // With observed corners as input, mode 2 leaves them as they are and so agrees with mode 0.
    const double e2 = fit(2, observed, m2);
    EXPECT_EQ(e0, e2);
    expectSamePose(m0, m2);
    // The targets are distorted while the projection is not: exact ideal
    // corners no longer fit exactly, and the scale factor of 0.98 shrinks the
    // image, which the fit reads as about 2 % more distance.
    const double ex = fit(0, ideal, exact);
    // The undistorted corners in mode 0 give the reference fit. Its error must be small, and the
    // distorted fit's error more than five times as large, or the modes would not be told apart.
    EXPECT_LT(ex, 0.01);
    EXPECT_GT(e1, 5 * ex);
    // 1 / 0.98 is about 1.0204, so the ratio of the two depths has to lie between roughly 1.0154
    // and 1.0254.
    EXPECT_NEAR(m1[2][3] / exact[2][3], 1.0 / 0.98, 0.005);
}

TEST_F(MarkerPose, CentreOffsetMovesOnlyTheTranslation)
{
    mvFittingMode = 0;
    double conv[3][4], truth[3][3];
    markerPose(deg(-30), deg(40), deg(110), -20, 15, 520, conv);
    rotOf(conv, truth);
    // The start is moved off the true rotation so that the refinement does real work in both fits
    // being compared.
    truth[1][0] += 0.01;
    const double c0[2] = {0, 0}, c1[2] = {30, -45};
    double ppos2d[4][2], model0[4][2], model1[4][2];
    squareModel(c0, 80, model0);
    squareModel(c1, 80, model1);
    for (int k = 0; k < 4; k++) {
        double p[3] = {model0[k][0], model0[k][1], 0};
        project(cpara, conv, p, ppos2d[k]);
        // Shifts the corners sideways by -0.3, -0.1, 0.1 and 0.3 pixels, so the fit keeps a
        // residual and the equal errors below are more than two zeros.
        ppos2d[k][0] += 0.2 * (k - 1.5);
    }
    double r0[3][3], r1[3][3], p0[3][4], p1[3][4];
    // Same rotation; the translation moved by the rotated model shift.
    auto expectShifted = [&](const double shift[3]) {
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) EXPECT_EQ(p0[i][j], p1[i][j]);
            // If every model point moves by s, then R(X + s) + t' equals RX + t only when t' = t -
            // Rs. That difference is computed here with the fitted rotation of p0.
            EXPECT_NEAR(p1[i][3],
                        p0[i][3] -
                            (p0[i][0] * shift[0] + p0[i][1] * shift[1] + p0[i][2] * shift[2]),
                        1e-9);
        }
    };
    std::memcpy(r0, truth, sizeof r0);
    std::memcpy(r1, truth, sizeof r1);
    // Exact equality of the errors requires both models to be reduced to the same centred
    // coordinates before fitting; the offset may re-enter only when the translation is written
    // out.
    EXPECT_EQ(mvGetTransMat3(r0, ppos2d, model0, 4, p0, dist_factor, cpara),
              mvGetTransMat3(r1, ppos2d, model1, 4, p1, dist_factor, cpara));
    const double planeShift[3] = {c1[0], c1[1], 0.0};
    expectShifted(planeShift);

    // The three-dimensional form centres Z as well.
    double m3a[4][3], m3b[4][3];
    for (int k = 0; k < 4; k++) {
        m3a[k][0] = m3b[k][0] = model0[k][0];
        m3a[k][1] = m3b[k][1] = model0[k][1];
        m3a[k][2] = 0.0;
        // All four corners get the same Z of 100, which is a pure shift along the model's third
        // axis. Uncentred, it would take part in the fit and change the rounding.
        m3b[k][2] = 100.0;
    }
    // Both rotations were replaced by the planar fits, so they go back to the common start.
    std::memcpy(r0, truth, sizeof r0);
    std::memcpy(r1, truth, sizeof r1);
    EXPECT_EQ(mvGetTransMat5(r0, ppos2d, m3a, 4, p0, dist_factor, cpara),
              mvGetTransMat5(r1, ppos2d, m3b, 4, p1, dist_factor, cpara));
    const double depthShift[3] = {0.0, 0.0, 100.0};
    expectShifted(depthShift);
}

TEST_F(MarkerPose, MarkerPoseForEveryDirAndPairing)
{
    mvFittingMode = 0;
    const double center[2] = {0, 0};
    for (const auto &pc : kPoses) {
        double conv[3][4], truth[3][3];
        markerPose(deg(pc.spin), deg(pc.tilt), deg(pc.tilt_dir), pc.tx, pc.ty, pc.tz, conv);
        rotOf(conv, truth);
        // The last argument adds a small disturbance to the corners, so here the pose is only
        // approximately recovered and the bounds below are loose.
        MVMarkerInfo base = markerRecord(cpara, conv, center, 80, 0, 0.05);
        double want[3][4];
        const double err = mvGetTransMat(&base, const_cast<double *>(center), 80, want);
        // A refusal is reported as -1, so a negative error means that want was not filled and the
        // rest of the loop would read nothing useful.
        ASSERT_GE(err, 0.0) << pc.spin;
        EXPECT_LT(err, 1.0);
        double got[3][3];
        rotOf(want, got);
        EXPECT_LT(rotationErrorDeg(got, truth), 0.5) << pc.spin;
        const double dist = std::sqrt(pc.tx * pc.tx + pc.ty * pc.ty + pc.tz * pc.tz);
        const double dt = std::sqrt((want[0][3] - pc.tx) * (want[0][3] - pc.tx) +
                                    (want[1][3] - pc.ty) * (want[1][3] - pc.ty) +
                                    (want[2][3] - pc.tz) * (want[2][3] - pc.tz));
        // The position may be off by 1 % of the distance: for the first pose that distance is
        // about 400.6, which allows about 4 units.
        EXPECT_LT(dt / dist, 0.01) << pc.spin;

        // A record with dir d whose entries m hold entries (m + d) mod 4 of
        // the dir-0 record is the same marker.
        for (int dir = 1; dir < 4; dir++) {
            // Example for dir 1: entry 3 of the turned record holds entry (3 + 1) mod 4 = 0 of the
            // base, so corner 0 has to be looked up at index 3. A wrong pairing would give a pose
            // turned by a quarter.
            MVMarkerInfo turned = turnedRecord(base, dir);
            double out[3][4];
            EXPECT_EQ(err, mvGetTransMat(&turned, const_cast<double *>(center), 80, out));
            expectSamePose(want, out);
        }
    }
}

TEST_F(MarkerPose, ExactCornersOfASquareGetAPose)
{
    // The unjittered image of a square: its two vanishing directions come out
    // orthogonal to the last bit, where the orthogonalisation's discriminant
    // rounds to either side of 0.
    mvFittingMode = 0;
    const double center[2] = {0, 0};
    for (double spin : {0.0, 25.0, -70.0, 135.0})
        for (double tilt : {10.0, 35.0, 60.0})
            for (double tilt_dir : {0.0, 45.0, 200.0})
                for (const double *t : {kNear, kFar}) {
                    double conv[3][4], truth[3][3];
                    markerPose(deg(spin), deg(tilt), deg(tilt_dir), t[0], t[1], t[2], conv);
                    rotOf(conv, truth);
                    // With 4 spins, 3 tilts, 3 tilt directions and 2 positions, each taken with 4
                    // dirs, 288 records are tried, enough for the rounding to fall on both sides.
                    for (int dir = 0; dir < 4; dir++) {
                        MVMarkerInfo info = markerRecord(cpara, conv, center, 80, dir);
                        double out[3][4];
                        const double err =
                            mvGetTransMat(&info, const_cast<double *>(center), 80, out);
                        EXPECT_GE(err, 0.0) << spin << " " << tilt << " " << tilt_dir << " " << t[2]
                                            << " dir " << dir;
                        // After a refusal out is uninitialised, so the comparisons are skipped;
                        // the failure has already been recorded.
                        if (err < 0.0) continue;
                        EXPECT_LT(err, 1e-8);
                        double got[3][3];
                        rotOf(out, got);
                        EXPECT_LT(rotationErrorDeg(got, truth), 1e-3);
                        // The allowed offset grows with depth: 0.0035 at a depth of 350 and 0.011
                        // at 1100.
                        for (int i = 0; i < 3; i++) EXPECT_NEAR(conv[i][3], out[i][3], 1e-5 * t[2]);
                    }
                }
}

TEST_F(MarkerPose, RepeatsUntilTheErrorFallsBelowOne)
{
    mvFittingMode = 0;
    double center[2] = {0, 0};
    double conv[3][4];
    markerPose(deg(15), deg(35), deg(45), 10, 20, 400, conv);
    struct Case {
        double bend; // pixels that corner 2 is moved off the square
        int iterations;
    } cases[] = {{0.0, 1}, {9.0, 5}};
    for (const auto &cs : cases) {
        MVMarkerInfo info = markerRecord(cpara, conv, center, 80, 0, 0.05);
        info.vertex[2][0] += cs.bend;
        info.vertex[2][1] -= cs.bend;
        // The start rotation is derived from the side lines, so they must be recomputed after the
        // corner has moved; otherwise lines and vertices would describe two different shapes.
        linesFromCorners(&info);

        double rot[3][3];
        ASSERT_EQ(0, mvGetInitRot(&info, cpara, rot));
        double ppos2d[4][2], ppos3d[4][2];
        std::memcpy(ppos2d, info.vertex, sizeof ppos2d);
        squareModel(center, 80, ppos3d);
        std::vector<double> errs;
        double chained[3][4] = {}, before_last[3][4];
        // rot carries the result of one fit into the next, which rebuilds by hand the loop
        // expected inside mvGetTransMat. before_last keeps the pose from one step earlier.
        for (int i = 0; i < cs.iterations; i++) {
            std::memcpy(before_last, chained, sizeof chained);
            errs.push_back(mvGetTransMat3(rot, ppos2d, ppos3d, 4, chained, dist_factor, cpara));
        }
        // Every error but the last must be at least 1, otherwise the loop would have stopped
        // sooner. Writing i + 1 < size avoids subtracting from an unsigned size.
        for (size_t i = 0; i + 1 < errs.size(); i++) EXPECT_GE(errs[i], 1.0);
        double out[3][4];
        EXPECT_EQ(errs.back(), mvGetTransMat(&info, center, 80, out)) << cs.bend;
        expectSamePose(chained, out);
        if (cs.iterations == 1) {
            EXPECT_LT(errs.back(), 1.0);
        } else {
            // The bent square never gets below 1, so here it is the limit of five passes that ends
            // the loop, not the error.
            EXPECT_GE(errs.back(), 1.0);
            // The last iteration still moved the pose, so a count of four
            // would be told apart.
            EXPECT_NE(before_last[0][3], chained[0][3]);
        }
    }
}

TEST_F(MarkerPose, InstalledCameraEntriesMatchTheGeneralOnes)
{
    double conv[3][4], start[3][3];
    markerPose(deg(5), deg(25), deg(10), 0, 0, 350, conv);
    rotOf(conv, start);
    const double center[2] = {0, 0};
    double ppos3d[4][2], ppos2d[4][2], pts3d[4][3];
    squareModel(center, 80, ppos3d);
    for (int k = 0; k < 4; k++) {
        // Z rises by 5 per corner: 0, 5, 10, 15. The general entry sees the true model, while the
        // planar one gets only X and Y and is left with a residual, so equality is checked for a
        // good and a poor fit.
        double p[3] = {ppos3d[k][0], ppos3d[k][1], 5.0 * k};
        project(cpara, conv, p, ppos2d[k]);
        std::memcpy(pts3d[k], p, sizeof p);
    }
    double r1[3][3], r2[3][3], a[3][4], b[3][4];
    std::memcpy(r1, start, sizeof r1);
    std::memcpy(r2, start, sizeof r2);
    EXPECT_EQ(mvGetTransMat2(r1, ppos2d, ppos3d, 4, a),
              mvGetTransMat3(r2, ppos2d, ppos3d, 4, b, mvParam.dist_factor, mvParam.mat));
    expectSamePose(a, b);
    // The first pair of calls changed r1 and r2, so both return to the same start.
    std::memcpy(r1, start, sizeof r1);
    std::memcpy(r2, start, sizeof r2);
    EXPECT_EQ(mvGetTransMat4(r1, ppos2d, pts3d, 4, a),
              mvGetTransMat5(r2, ppos2d, pts3d, 4, b, mvParam.dist_factor, mvParam.mat));
    expectSamePose(a, b);
}

TEST_F(MarkerPose, PointCountsAndSingularSystemsAreRefused)
{
    mvFittingMode = 0;
    double conv[3][4];
    markerPose(deg(5), deg(25), deg(10), 0, 0, 800, conv);
    static double pos3d[MV_MAX_POSE_POINTS + 1][3], pos2d[MV_MAX_POSE_POINTS + 1][2],
        planar[MV_MAX_POSE_POINTS + 1][2];
    // Lays out a grid 25 points wide with a spacing of 4: index 0 is (-48, -40), index 26 is (-44,
    // -36). The loop includes MV_MAX_POSE_POINTS itself, so the call with one point too many still
    // has real data behind it.
    for (int i = 0; i <= MV_MAX_POSE_POINTS; i++) {
        pos3d[i][0] = planar[i][0] = (i % 25) * 4.0 - 48.0;
        pos3d[i][1] = planar[i][1] = (i / 25) * 4.0 - 40.0;
        pos3d[i][2] = 0.0;
        project(cpara, conv, pos3d[i], pos2d[i]);
    }
    double start[3][3];
    rotOf(conv, start);

    for (int num : {0, 1, MV_MAX_POSE_POINTS + 1}) {
        double rot[3][3], out[3][4];
        // 3.0 cannot occur in a rotation matrix, so a partial write to rot would show.
        fill(&rot[0][0], 9, 3.0);
        fill(&out[0][0], 12, 3.0);
        EXPECT_EQ(-1.0, mvGetTransMat3(rot, pos2d, planar, num, out, dist_factor, cpara)) << num;
        EXPECT_EQ(-1.0, mvGetTransMat5(rot, pos2d, pos3d, num, out, dist_factor, cpara)) << num;
        EXPECT_TRUE(allEqual(&rot[0][0], 9, 3.0));
        EXPECT_TRUE(allEqual(&out[0][0], 12, 3.0));
    }
    {
        double rot[3][3], out[3][4];
        std::memcpy(rot, start, sizeof rot);
        // Exactly the maximum count must still be accepted, which pins the limit from the other
        // side.
        EXPECT_LT(mvGetTransMat5(rot, pos2d, pos3d, MV_MAX_POSE_POINTS, out, dist_factor, cpara),
                  1e-10);
        EXPECT_NEAR(conv[2][3], out[2][3], 1e-6);
    }
    // Two copies of one point: the translation system has rank 2.
    double same3d[2][3] = {{10, 10, 0}, {10, 10, 0}}, same2d[2][2] = {{300, 200}, {300, 200}};
    double rot[3][3], out[3][4];
    std::memcpy(rot, start, sizeof rot);
    fill(&out[0][0], 12, 3.0);
    EXPECT_EQ(-1.0, mvGetTransMat5(rot, same2d, same3d, 2, out, dist_factor, cpara));
    // When the translation cannot be solved, the caller's rotation keeps its start value as well,
    // not just the output pose.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(start[i][j], rot[i][j]);
    EXPECT_TRUE(allEqual(&out[0][0], 12, 3.0));
}

TEST_F(MarkerPose, NoStartRotationLeavesThePoseUnwritten)
{
    double conv[3][4], center[2] = {0, 0};
    markerPose(0.3, 0.4, 0.5, 0, 0, 500, conv);
    MVMarkerInfo info = markerRecord(cpara, conv, center, 80, 0);
    // Two identical lines have no single point of intersection, so this pair of sides yields no
    // vanishing direction and no start rotation can be built.
    std::memcpy(info.line[2], info.line[0], sizeof info.line[0]);
    double out[3][4];
    fill(&out[0][0], 12, 3.0);
    EXPECT_EQ(-1.0, mvGetTransMat(&info, center, 80, out));
    EXPECT_TRUE(allEqual(&out[0][0], 12, 3.0));
}
