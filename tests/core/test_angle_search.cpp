// Rotation angles, projection matrices and the angle search.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include "pose_fixture.h"

#include <cmath>
#include <cstring>

using namespace posefix;

namespace {

// Compares element by element with an absolute tolerance. EXPECT rather than ASSERT lets all nine
// entries be checked, so a failure prints each wrong element with its row and column.
void expectRotNear(const double a[3][3], const double b[3][3], double tol)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

// Summed squared distance between the targets and the points projected
// through the 3x4 matrix combo.
double comboError(const double combo[3][4], const double pos3d[][3], const double pos2d[][2],
                  int num)
{
    // The total is the plain sum over num points; callers divide by the count themselves. The
    // bit-for-bit test compares results that come from this sum, so regrouping the terms or
    // changing the order of the points can alter the last bits and fail it.
    double err = 0.0;
    for (int i = 0; i < num; i++) {
        // h is the homogeneous third coordinate that x and y are divided by, so the points must
        // lie where it is not zero.
        double h = combo[2][0] * pos3d[i][0] + combo[2][1] * pos3d[i][1] +
                   combo[2][2] * pos3d[i][2] + combo[2][3];
        double x = (combo[0][0] * pos3d[i][0] + combo[0][1] * pos3d[i][1] +
                    combo[0][2] * pos3d[i][2] + combo[0][3]) /
                   h;
        double y = (combo[1][0] * pos3d[i][0] + combo[1][1] * pos3d[i][1] +
                    combo[1][2] * pos3d[i][2] + combo[1][3]) /
                   h;
        double dx = pos2d[i][0] - x, dy = pos2d[i][1] - y;
        err += dx * dx + dy * dy;
    }
    return err;
}

// The search as the plain method reads: every candidate through
// mvGetNewMatrix, errors summed point by point, strictly smaller wins.
double plainSearch(double rot[3][3], double trans[3], double cpara[3][4], double pos3d[][3],
                   double pos2d[][2], int num)
{
    // rot is both input and output: its angles seed the search and the best rotation overwrites it
    // at the end. trans and cpara are only handed on to build each candidate.
    double a, b, c;
    mvGetAngle(rot, &a, &b, &c);
    // The step starts at 10 degrees in radians. With ten iterations an angle can move by at most
    // 10 * 10 = 100 degrees, and if the centre wins each time the last iteration tries offsets of
    // 10 / 2^9, about 0.02 degrees.
    double step = 0.17453292519943295, minerr = 1e9, ma = a, mb = b, mc = c;
    for (int it = 0; it < 10; it++) {
        // The limit is reset on each pass, while ma, mb and mc keep their values. If no candidate
        // falls below 1e9, the angles therefore stay where they were.
        minerr = 1e9;
        int s1 = 0, s2 = 0, s3 = 0;
        // The 27 combinations include (0, 0, 0), the current angles, so a pass can keep its
        // position. The nesting order, with t3 fastest, decides which candidate is met first when
        // errors are equal.
        for (int t1 = -1; t1 <= 1; t1++)
            for (int t2 = -1; t2 <= 1; t2++)
                for (int t3 = -1; t3 <= 1; t3++) {
                    double combo[3][4];
                    mvGetNewMatrix(a + t1 * step, b + t2 * step, c + t3 * step, trans, nullptr,
                                   cpara, combo);
                    double err = comboError(combo, pos3d, pos2d, num);
                    // Strictly smaller means the earliest of several equal candidates is kept.
                    // Using <= would pick the last one and change the result on ties.
                    if (err < minerr) {
                        minerr = err;
                        ma = a + t1 * step;
                        mb = b + t2 * step;
                        mc = c + t3 * step;
                        s1 = t1;
                        s2 = t2;
                        s3 = t3;
                    }
                }
        // The step is halved only when the centre won. As long as a neighbour is better, the
        // search moves on at the same step size.
        if (s1 == 0 && s2 == 0 && s3 == 0) step /= 2.0;
        a = ma;
        b = mb;
        c = mc;
    }
    // The rotation is rebuilt from the winning angles, so it has passed through mvGetAngle and
    // mvGetRot even when the angles never moved. minerr belongs to these same angles, as it was
    // measured in the last pass.
    mvGetRot(ma, mb, mc, rot);
    return minerr / num;
}

// Error of rot (summed, not divided) as the search measures it.
double summedError(double rot[3][3], double trans[3], double cpara[3][4], double pos3d[][3],
                   double pos2d[][2], int num)
{
    // Takes the matrix directly, without going through angles, and projects with the fixture's own
    // function. That makes it a separate check on the value the search returns, equal up to
    // rounding rather than bit for bit.
    double conv[3][4];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) conv[i][j] = rot[i][j];
        conv[i][3] = trans[i];
    }
    double e = 0.0;
    for (int i = 0; i < num; i++) {
        double x[2];
        project(cpara, conv, pos3d[i], x);
        e += (pos2d[i][0] - x[0]) * (pos2d[i][0] - x[0]) +
             (pos2d[i][1] - x[1]) * (pos2d[i][1] - x[1]);
    }
    return e;
}

// Six points of a tilted square with two points off its plane.
struct SearchScene {
    double cpara[3][4];
    double conv[3][4];
    double rot[3][3];
    double trans[3];
    double pos3d[6][3] = {{-40, 40, 0},  {40, 40, 0}, {40, -40, 0},
                          {-40, -40, 0}, {0, 0, 30},  {10, -20, -15}};
    double pos2d[6][2];
    // The image targets are projections of the model points through the same pose that fills rot
    // and trans. The true rotation therefore has an error of zero up to rounding, and any other
    // start can be measured against it.
    SearchScene()
    {
        testCamera(cpara);
        markerPose(deg(25), deg(35), deg(70), 30, -20, 500, conv);
        rotOf(conv, rot);
        for (int i = 0; i < 3; i++) trans[i] = conv[i][3];
        for (int i = 0; i < 6; i++) project(cpara, conv, pos3d[i], pos2d[i]);
    }
};

} // namespace

TEST(RotationAngles, RotMatchesTheProductOfAxisTurnsAndAnglesRoundTrip)
{
    // The values of a and c stay within -pi to pi and b stays strictly between 0 and pi, so the
    // recovered angles can be compared directly, with no wrap by a full turn. The outer values of
    // b are 0.01 away from the ends, where a and c stop being separable.
    const double as[] = {-3.1, -1.2, 0.0, 0.7, 3.14159};
    const double bs[] = {0.01, 0.5, 1.5707963, 2.9, kPi - 0.01};
    const double cs[] = {-2.5, 0.0, 0.3, 3.0};
    for (double a : as)
        for (double b : bs)
            for (double c : cs) {
                double r[3][3], ref[3][3];
                ASSERT_EQ(0, mvGetRot(a, b, c, r));
                rotFromAngles(a, b, c, ref);
                expectRotNear(r, ref, 1e-12);
                double wa, wb, wc, back[3][3];
                ASSERT_EQ(0, mvGetAngle(r, &wa, &wb, &wc));
                // The angles come from acos, which loses half of the digits
                // next to 0 and pi.
                EXPECT_NEAR(wa, a, 2e-6) << a << " " << b << " " << c;
                EXPECT_NEAR(wb, b, 1e-9) << a << " " << b << " " << c;
                EXPECT_NEAR(wc, c, 2e-6) << a << " " << b << " " << c;
                mvGetRot(wa, wb, wc, back);
                // The bound is wider than the one for a single angle because the errors of a and c
                // can add up: 2e-6 + 2e-6 = 4e-6, still below 5e-6.
                expectRotNear(back, r, 5e-6);
            }
}

TEST(RotationAngles, NearAxisBranchKeepsOnlyTheTurnAboutZ)
{
    struct Case {
        double rot[3][3];
        double c;
    };
    double tilted[3][3];
    // Must run before the table below, which reads tilted to work out the expected angle of the
    // third case from the first column of the matrix.
    rotFromAngles(0.8, 1e-7, 0.5, tilted); // a tilt below 1e-6 is dropped
    Case cases[3] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.0},
        {{{std::cos(0.4), -std::sin(0.4), 0}, {std::sin(0.4), std::cos(0.4), 0}, {0, 0, 1}}, 0.4},
        {{{0}}, std::atan2(tilted[1][0], tilted[0][0])},
    };
    // An array member cannot be initialised from another array, so the third case starts as zeros
    // and receives its matrix here.
    std::memcpy(cases[2].rot, tilted, sizeof tilted);
    for (auto &cs : cases) {
        // The outputs start at 9, a value no case expects, so an angle that was not written would
        // be noticed.
        double a = 9, b = 9, c = 9;
        mvGetAngle(cs.rot, &a, &b, &c);
        EXPECT_EQ(0.0, a);
        EXPECT_EQ(0.0, b);
        EXPECT_NEAR(cs.c, c, 1e-12);
    }
}

TEST(RotationAngles, ClampsElement22InPlace)
{
    // An element 22 slightly beyond 1, as rounding can produce, would make acos return NaN. The
    // test pins that the correction is written back into the caller's matrix, which is why other
    // tests pass a copy when they need the original.
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1.0000001}};
    double a, b, c;
    mvGetAngle(r, &a, &b, &c);
    EXPECT_EQ(1.0, r[2][2]);
    EXPECT_EQ(0.0, b);
    double s[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1.0000001}};
    mvGetAngle(s, &a, &b, &c);
    EXPECT_EQ(-1.0, s[2][2]);
}

TEST(RotationAngles, FacingTheCameraExactlyGivesDefinedAngles)
{
    // Model Z exactly against the camera's z axis: b = pi, where the general
    // formulas divide 0 by 0.
    for (double t : {0.0, 0.6, -2.0, 3.0}) {
        double flip[3][3], z[3][3], r[3][3];
        rotY(kPi, flip);
        rotZ(t, z);
        matMul3(flip, z, r);
        // sin of a double-precision pi is about 1e-16, not 0. Writing exact zeros and -1 removes
        // that residue, so the matrix really reaches the degenerate case.
        r[0][2] = r[1][2] = r[2][0] = r[2][1] = 0.0;
        r[2][2] = -1.0;
        double a, b, c, back[3][3];
        mvGetAngle(r, &a, &b, &c);
        ASSERT_TRUE(std::isfinite(a) && std::isfinite(b) && std::isfinite(c));
        mvGetRot(a, b, c, back);
        // At b = pi different pairs of a and c describe the same rotation, so the test compares
        // the rebuilt matrices and asks only that the angles are finite.
        expectRotNear(back, r, 1e-12);
    }
}

TEST(ProjectionMatrix, WithAndWithoutExtraTransform)
{
    double cpara[3][4];
    testCamera(cpara);
    // A non-zero last column makes it visible whether a call adds it. With zeros there, the two
    // forms checked below could not be told apart in this respect.
    cpara[0][3] = 7.0;
    cpara[1][3] = -3.0;
    cpara[2][3] = 0.5;
    const double a = 0.3, b = 2.6, c = -1.1;
    double trans[3] = {12, -8, 400}, r[3][3], ret[3][4];
    rotFromAngles(a, b, c, r);

    mvGetNewMatrix(a, b, c, trans, nullptr, cpara, ret);
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(ret[j][i],
                        cpara[j][0] * r[0][i] + cpara[j][1] * r[1][i] + cpara[j][2] * r[2][i],
                        1e-9);
        // Without an extra transform the last column of cpara is added to the translation part.
        EXPECT_NEAR(ret[j][3],
                    cpara[j][0] * trans[0] + cpara[j][1] * trans[1] + cpara[j][2] * trans[2] +
                        cpara[j][3],
                    1e-9);
    }

    // Through an extra transform T the last column of cpara takes no part:
    // the result is C(3x3) * T * [R | t].
    double T[3][4];
    markerPose(0.2, 0.1, 0.5, 60, 1, -4, T);
    mvGetNewMatrix(a, b, c, trans, T, cpara, ret);
    double full[4][4] = {{0}}, rt[4][4] = {{0}};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) full[i][j] = T[i][j];
    // The bottom rows (0, 0, 0, 1) turn both poses into 4x4 matrices. In the product, T's own
    // translation is then added only for i = 3, where rt[3][i] is 1.
    full[3][3] = 1;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) rt[i][j] = r[i][j];
        rt[i][3] = trans[i];
    }
    rt[3][3] = 1;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) {
            double want = 0.0;
            // m stops at 2, which leaves cpara[j][3] out of the expected value; tm is the element
            // (m, i) of T * [R | t].
            for (int m = 0; m < 3; m++) {
                double tm = 0.0;
                for (int k = 0; k < 4; k++) tm += full[m][k] * rt[k][i];
                want += cpara[j][m] * tm;
            }
            EXPECT_NEAR(ret[j][i], want, 1e-9) << j << "," << i;
        }
}

TEST(AngleSearch, ExactDataKeepsTheRotationAndReturnsZero)
{
    SearchScene s;
    double rot[3][3];
    std::memcpy(rot, s.rot, sizeof rot);
    // The search starts at the solution, so the centre candidate wins each pass and the step only
    // shrinks. The error is bounded by 1e-18 instead of 0 because the rotation is first turned
    // into angles and back.
    double err = mvModifyMatrix(rot, s.trans, s.cpara, s.pos3d, s.pos2d, 6);
    EXPECT_LT(err, 1e-18);
    expectRotNear(rot, s.rot, 1e-12);
}

TEST(AngleSearch, MatchesThePlainMethodBitForBit)
{
    SearchScene s;
    // Offsets in radians added to the true angles. 0.2 is about 11.5 degrees, more than one full
    // step, and the last row starts at the solution.
    const double starts[][3] = {{0.2, -0.15, 0.1}, {-0.5, 0.3, 0.4}, {0.0, 0.0, 0.0}};
    for (const auto &st : starts) {
        double a, b, c, rot[3][3], ref[3][3];
        double r0[3][3];
        // mvGetAngle can write to element 22, so it gets a copy and the scene keeps its reference
        // rotation.
        std::memcpy(r0, s.rot, sizeof r0);
        mvGetAngle(r0, &a, &b, &c);
        mvGetRot(a + st[0], b + st[1], c + st[2], rot);
        std::memcpy(ref, rot, sizeof ref);
        // Has to be measured before the search, which overwrites rot.
        const double start_err = summedError(rot, s.trans, s.cpara, s.pos3d, s.pos2d, 6) / 6;

        double err = mvModifyMatrix(rot, s.trans, s.cpara, s.pos3d, s.pos2d, 6);
        double ref_err = plainSearch(ref, s.trans, s.cpara, s.pos3d, s.pos2d, 6);
        EXPECT_EQ(ref_err, err);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) EXPECT_EQ(ref[i][j], rot[i][j]);
        // The centre candidate means the error should not grow, but the start is re-expressed as
        // angles first. The relative slack covers that rounding, and 1e-24 covers the start whose
        // error is already almost zero.
        EXPECT_LE(err, start_err * (1 + 1e-12) + 1e-24);
        EXPECT_NEAR(err, summedError(rot, s.trans, s.cpara, s.pos3d, s.pos2d, 6) / 6,
                    1e-9 * (1 + err));
    }
}

TEST(AngleSearch, TiesTakeTheFirstCandidateAndNeverHalve)
{
    // A single point at the model origin projects to the translation whatever
    // the rotation: all 27 candidates tie, so (-1, -1, -1) wins every
    // iteration and the step stays at 10 degrees.
    double cpara[3][4];
    testCamera(cpara);
    double trans[3] = {5, 6, 300};
    double pos3d[1][3] = {{0, 0, 0}};
    double pos2d[1][2] = {{300, 250}};
    const double a = 0.4, b = 1.9, c = -0.7, step = 0.17453292519943295;
    double rot[3][3];
    mvGetRot(a, b, c, rot);
    double wa, wb, wc;
    mvGetAngle(rot, &wa, &wb, &wc);
    double err = mvModifyMatrix(rot, trans, cpara, pos3d, pos2d, 1);
    double want[3][3];
    // Ten passes of -10 degrees move each angle by -100 degrees in total. The starting angles are
    // read back from rot because the search sees those and not a, b and c themselves.
    mvGetRot(wa - 10 * step, wb - 10 * step, wc - 10 * step, want);
    expectRotNear(rot, want, 1e-12);
    // The identity serves as rotation here since a point at the origin is not affected by it. With
    // one point the mean equals the sum.
    double x[2], conv[3][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 300}};
    project(cpara, conv, pos3d[0], x);
    EXPECT_NEAR(err, (x[0] - 300) * (x[0] - 300) + (x[1] - 250) * (x[1] - 250), 1e-9);
}

TEST(AngleSearch, NoCandidateBelowTheLimitKeepsTheStartRotation)
{
    // Targets a million pixels away: every candidate's error is above 1e9.
    SearchScene s;
    // Each point contributes about (1e6)^2 = 1e12, so the sum is near 6e12.
    for (auto &p : s.pos2d) p[0] += 1e6;
    double rot[3][3], start[3][3];
    double a, b, c;
    std::memcpy(start, s.rot, sizeof start);
    mvGetAngle(start, &a, &b, &c);
    // The search returns a rotation rebuilt from angles, so the expected matrix takes the same
    // route; otherwise the exact comparison could fail in the last bits.
    mvGetRot(a, b, c, start);
    std::memcpy(rot, s.rot, sizeof rot);
    double err = mvModifyMatrix(rot, s.trans, s.cpara, s.pos3d, s.pos2d, 6);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(start[i][j], rot[i][j]);
    // The result is the real mean error, not the limit divided by the count. Near 1e12
    // neighbouring doubles are about 1e-4 apart, so a tolerance of 1e-6 in effect asks for
    // equality.
    EXPECT_NEAR(err, summedError(start, s.trans, s.cpara, s.pos3d, s.pos2d, 6) / 6, 1e-6);
    EXPECT_GT(err, 1e9 / 6);
}

TEST(AngleSearch, StereoWithoutRightPointsIsTheSingleCameraSearch)
{
    SearchScene s;
    MVSParam sp;
    // The right matrix and the left-to-right transform stay zero, which is enough because the
    // right count is 0 and its point arrays are null.
    std::memset(&sp, 0, sizeof sp);
    std::memcpy(sp.matL, s.cpara, sizeof sp.matL);
    double rot[3][3], ref[3][3], a, b, c;
    std::memcpy(rot, s.rot, sizeof rot);
    mvGetAngle(rot, &a, &b, &c);
    mvGetRot(a + 0.1, b - 0.2, c + 0.05, rot);
    std::memcpy(ref, rot, sizeof ref);
    double err = mvsModifyMatrix(rot, s.trans, &sp, s.pos3d, s.pos2d, 6, nullptr, nullptr, 0);
    double ref_err = mvModifyMatrix(ref, s.trans, s.cpara, s.pos3d, s.pos2d, 6);
    EXPECT_EQ(ref_err, err);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(ref[i][j], rot[i][j]);
}

TEST(AngleSearch, StereoMeasuresTheRightImageThroughTheLeftToRightTransform)
{
    SearchScene s;
    MVSParam sp;
    std::memset(&sp, 0, sizeof sp);
    std::memcpy(sp.matL, s.cpara, sizeof sp.matL);
    std::memcpy(sp.matR, s.cpara, sizeof sp.matR);
    // Shifting the right principal point makes matR differ from matL, so using the wrong matrix
    // for a side would show up as error.
    sp.matR[0][2] += 6.0;
    sp.matR[0][3] = 1e5; // not used through the extra transform
    markerPose(0.05, 0.08, 1.0, -65, 2, 4, sp.matL2R);
    // Right targets: the points in right-camera coordinates through matR.
    double rconv[3][4], matR3[3][4];
    std::memcpy(matR3, sp.matR, sizeof matR3);
    // The projection used for the targets has no last column, while sp.matR keeps 1e5 there. If
    // the search added that column, the right error would be huge.
    matR3[0][3] = 0.0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) {
            double v = 0.0;
            // Composes the left-to-right transform with the left pose. For j = 3 the transform's
            // own translation is added as well, giving the model's pose in the right camera.
            for (int k = 0; k < 3; k++) v += sp.matL2R[i][k] * s.conv[k][j];
            rconv[i][j] = v + (j == 3 ? sp.matL2R[i][3] : 0.0);
        }
    double right2d[6][2];
    for (int i = 0; i < 6; i++) project(matR3, rconv, s.pos3d[i], right2d[i]);

    double rot[3][3];
    std::memcpy(rot, s.rot, sizeof rot);
    double err = mvsModifyMatrix(rot, s.trans, &sp, s.pos3d, s.pos2d, 6, s.pos3d, right2d, 6);
    EXPECT_LT(err, 1e-16);
    expectRotNear(rot, s.rot, 1e-12);

    // Right points alone pull a perturbed rotation towards the truth; the
    // mean is taken over both counts.
    double a, b, c;
    mvGetAngle(rot, &a, &b, &c);
    // The offsets are about 1.1 and 0.9 degrees, well below the first step of 10 degrees, so the
    // step has to shrink before the search can get closer.
    mvGetRot(a + 0.02, b - 0.015, c, rot);
    double start_err;
    {
        double t[3] = {s.trans[0], s.trans[1], s.trans[2]};
        double combo[3][4], wa, wb, wc;
        mvGetAngle(rot, &wa, &wb, &wc);
        mvGetNewMatrix(wa, wb, wc, t, sp.matL2R, sp.matR, combo);
        start_err = comboError(combo, s.pos3d, right2d, 6);
    }
    const double start_rot_err = rotationErrorDeg(rot, s.rot);
    // The left count of 0 switches the left targets off although their arrays are passed. The mean
    // is then over 0 + 6 points, which is why start_err is divided by 6, and by 10 more to require
    // a tenfold gain.
    err = mvsModifyMatrix(rot, s.trans, &sp, s.pos3d, s.pos2d, 0, s.pos3d, right2d, 6);
    EXPECT_LT(err, start_err / 6 / 10);
    EXPECT_LT(rotationErrorDeg(rot, s.rot), start_rot_err / 2);
}
