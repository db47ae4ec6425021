// Start rotation from edge lines: vanishing directions, orientation of the
// axes and their orthogonalisation.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include "initial_rotation_internal.h"
#include "pose_fixture.h"

#include <cmath>
#include <cstring>

using namespace posefix;

namespace {

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double angleDeg(const double a[3], const double b[3])
{
    return std::acos(std::max(-1.0, std::min(1.0, dot(a, b)))) * 180.0 / kPi;
}

} // namespace

TEST(Orthogonalize, TurnsBothAxesByHalfTheMiss)
{
    // Pairs at 80 and 100 degrees in a plane through the origin of general
    // direction: each axis turns by 5 degrees, outwards for 80, inwards for 100.
    double tilt[3][3], t2[3][3], t3[3][3];
    rotX(0.7, tilt);
    rotY(-0.4, t2);
    matMul3(tilt, t2, t3);
    for (double between : {80.0, 100.0, 90.0 - 35.0}) {
        double a0[3] = {std::cos(deg(10)), std::sin(deg(10)), 0};
        double b0[3] = {std::cos(deg(10 + between)), std::sin(deg(10 + between)), 0};
        double w[3][3];
        for (int i = 0; i < 3; i++) {
            w[0][i] = dot(t3[i], a0);
            w[1][i] = dot(t3[i], b0);
            w[2][i] = 42.0 + i;
        }
        double a[3] = {w[0][0], w[0][1], w[0][2]}, b[3] = {w[1][0], w[1][1], w[1][2]};
        ASSERT_EQ(0, mvInitRotOrthogonalize(w));
        const double half = std::fabs(90.0 - between) / 2;
        EXPECT_NEAR(angleDeg(w[0], a), half, 1e-6) << between;
        EXPECT_NEAR(angleDeg(w[1], b), half, 1e-6) << between;
        EXPECT_NEAR(dot(w[0], w[1]), 0.0, 1e-9);
        EXPECT_NEAR(dot(w[0], w[0]), 1.0, 1e-9);
        EXPECT_NEAR(dot(w[1], w[1]), 1.0, 1e-9);
        // Both stay in the plane of the inputs, on either side of the bisector.
        double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
        EXPECT_NEAR(dot(w[0], n), 0.0, 1e-9);
        EXPECT_NEAR(dot(w[1], n), 0.0, 1e-9);
        double bis[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
        EXPECT_NEAR(dot(w[0], bis), dot(w[1], bis), 1e-9);
        EXPECT_GT(dot(w[0], a), 0.0);
        for (int i = 0; i < 3; i++) EXPECT_EQ(42.0 + i, w[2][i]);
    }
}

TEST(Orthogonalize, AxesCloseToACoordinatePlaneKeepTheirPrecision)
{
    // An upright marker tilted about the camera's x axis: Y has almost no x
    // component, so solving for coordinates 0 and 1 would divide by ~1e-7.
    double w[3][3] = {{1, 0.000135945, 1.00318e-05},
                      {2.84269e-05, -0.996287, -0.086093},
                      {0, 0, 0}};
    for (int r = 0; r < 2; r++) {
        double l = std::sqrt(dot(w[r], w[r]));
        for (double &x : w[r]) x /= l;
    }
    double a[3] = {w[0][0], w[0][1], w[0][2]}, b[3] = {w[1][0], w[1][1], w[1][2]};
    const double half = (angleDeg(a, b) - 90.0) / 2;
    ASSERT_EQ(0, mvInitRotOrthogonalize(w));
    EXPECT_NEAR(dot(w[0], w[1]), 0.0, 1e-10);
    EXPECT_NEAR(angleDeg(w[0], a), std::fabs(half), 1e-7);
    EXPECT_NEAR(angleDeg(w[1], b), std::fabs(half), 1e-7);
}

TEST(Orthogonalize, OrthogonalAndParallelAxes)
{
    double w[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    ASSERT_EQ(0, mvInitRotOrthogonalize(w));
    const double want[2][3] = {{1, 0, 0}, {0, 1, 0}};
    for (int r = 0; r < 2; r++)
        for (int i = 0; i < 3; i++) EXPECT_NEAR(want[r][i], w[r][i], 1e-15);

    const double s = std::sqrt(0.5);
    double p[3][3] = {{s, s, 0}, {s, s, 0}, {0, 0, 0}};
    EXPECT_EQ(-1, mvInitRotOrthogonalize(p));
    double q[3][3] = {{0, 0, 1}, {0, 0, -1}, {0, 0, 0}};
    EXPECT_EQ(-1, mvInitRotOrthogonalize(q));
}

TEST(Orthogonalize, RefusesAxesThatCannotBeTurnedToARightAngle)
{
    // Axes shorter than unit length: no unit vector reaches the dot product
    // the turn asks for, so the discriminant is negative by far more than
    // rounding. Orthogonal inputs of general direction, whose discriminant
    // rounds a few ulps below 0, are turned as nearly unchanged.
    double t[3][3];
    axisRotation(0.3, -0.8, 0.5, 0.9, t);
    const double a0[3] = {t[0][0], t[1][0], t[2][0]}, b0[3] = {t[0][1], t[1][1], t[2][1]};
    for (double len : {1.0, 1.0 - 1e-6, 0.5}) {
        double w[3][3];
        for (int i = 0; i < 3; i++) {
            w[0][i] = len * a0[i];
            w[1][i] = len * b0[i];
            w[2][i] = 7.0;
        }
        double before[3][3];
        std::memcpy(before, w, sizeof w);
        if (len == 1.0) {
            ASSERT_EQ(0, mvInitRotOrthogonalize(w));
            for (int r = 0; r < 2; r++)
                for (int i = 0; i < 3; i++) EXPECT_NEAR(before[r][i], w[r][i], 1e-7);
        } else {
            EXPECT_EQ(-1, mvInitRotOrthogonalize(w)) << len;
            for (int r = 0; r < 3; r++)
                for (int i = 0; i < 3; i++) EXPECT_EQ(before[r][i], w[r][i]) << len;
        }
    }
}

TEST(OrientAxis, FollowsTheCornersAndRefusesAZeroDepth)
{
    double cpara[3][4];
    testCamera(cpara);
    // A direction that runs to the right in the image from the ray of (200, 240).
    double st[2] = {200, 240}, ed[2] = {300, 250};
    double d[3] = {0.8, 0.1, 0.3};
    ASSERT_EQ(0, mvInitRotOrientAxis(d, st, ed, cpara));
    EXPECT_EQ(0.8, d[0]);
    ASSERT_EQ(0, mvInitRotOrientAxis(d, ed, st, cpara));
    EXPECT_EQ(-0.8, d[0]);
    EXPECT_EQ(-0.1, d[1]);
    EXPECT_EQ(-0.3, d[2]);

    // The point at depth 10 moved by -10 along z reaches depth 0.
    double z[3] = {0.0, 0.0, -10.0};
    EXPECT_EQ(-1, mvInitRotOrientAxis(z, st, ed, cpara));
    double singular[3][4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 1, 0}};
    double e[3] = {1, 0, 0};
    EXPECT_EQ(-1, mvInitRotOrientAxis(e, st, ed, singular));
}

TEST(InitialRotation, ExactAndNearlyExactLinesGiveTheRotationForEveryDir)
{
    double cpara[3][4];
    testCamera(cpara);
    const double center[2] = {0, 0};
    struct P {
        double spin, tilt, tilt_dir, tx, ty, tz;
    } poses[] = {{10, 30, 20, 20, -10, 400},
                 {-75, 55, 200, -60, 40, 700},
                 {160, 15, -80, 5, 5, 250},
                 {30, 45, 90, 100, 60, 900}};
    // Exact corners, whose two axes come out orthogonal to the last bit (the
    // orthogonalisation's discriminant then rounds to either side of 0), and
    // corners a twentieth of a pixel off.
    for (double jitter : {0.0, 0.05})
        for (const auto &p : poses)
            for (int dir = 0; dir < 4; dir++) {
                double conv[3][4], truth[3][3], rot[3][3];
                markerPose(deg(p.spin), deg(p.tilt), deg(p.tilt_dir), p.tx, p.ty, p.tz, conv);
                rotOf(conv, truth);
                MVMarkerInfo info = markerRecord(cpara, conv, center, 80, dir, jitter);
                ASSERT_EQ(0, mvGetInitRot(&info, cpara, rot))
                    << p.spin << " dir " << dir << " jitter " << jitter;
                EXPECT_LT(rotationErrorDeg(rot, truth), jitter == 0.0 ? 1e-5 : 1.0)
                    << p.spin << " dir " << dir;
                double det = rot[0][0] * (rot[1][1] * rot[2][2] - rot[1][2] * rot[2][1]) -
                             rot[0][1] * (rot[1][0] * rot[2][2] - rot[1][2] * rot[2][0]) +
                             rot[0][2] * (rot[1][0] * rot[2][1] - rot[1][1] * rot[2][0]);
                EXPECT_NEAR(1.0, det, 1e-9);
            }
}

TEST(InitialRotation, DirTurnsTheRecordEntries)
{
    // A dir-1 record whose entries m hold entries (m + 1) mod 4 of a dir-0
    // record describes the same marker; dir 2 uses lines 2 and 0 for X.
    double cpara[3][4], conv[3][4];
    testCamera(cpara);
    markerPose(deg(20), deg(40), deg(30), 10, 20, 500, conv);
    const double center[2] = {0, 0};
    MVMarkerInfo base = markerRecord(cpara, conv, center, 80, 0, 0.3);
    double want[3][3];
    ASSERT_EQ(0, mvGetInitRot(&base, cpara, want));
    for (int dir = 1; dir < 4; dir++) {
        MVMarkerInfo turned = turnedRecord(base, dir);
        double rot[3][3];
        ASSERT_EQ(0, mvGetInitRot(&turned, cpara, rot));
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) EXPECT_EQ(want[i][j], rot[i][j]) << "dir " << dir;
    }
}

TEST(InitialRotation, ParallelImageEdgesGiveAxesInTheImagePlane)
{
    // A marker facing the camera squarely: opposite image edges are parallel,
    // the vanishing points lie at infinity.
    double cpara[3][4] = {{650, 0, 320, 0}, {0, 650, 240, 0}, {0, 0, 1, 0}};
    MVMarkerInfo info;
    std::memset(&info, 0, sizeof info);
    const double v[4][2] = {{270, 190}, {370, 190}, {370, 290}, {270, 290}};
    std::memcpy(info.vertex, v, sizeof v);
    linesFromCorners(&info);
    double rot[3][3];
    ASSERT_EQ(0, mvGetInitRot(&info, cpara, rot));
    EXPECT_EQ(0.0, rot[2][0]);
    EXPECT_EQ(0.0, rot[2][1]);
    // X runs from corner 0 to corner 1 (right), Y from corner 3 to corner 0 (up).
    EXPECT_NEAR(1.0, rot[0][0], 1e-12);
    EXPECT_NEAR(-1.0, rot[1][1], 1e-12);
    EXPECT_NEAR(-1.0, rot[2][2], 1e-12);
}

TEST(InitialRotation, DegenerateLinesAreRefusedWithoutWriting)
{
    double cpara[3][4], conv[3][4];
    testCamera(cpara);
    markerPose(0.3, 0.4, 0.5, 0, 0, 500, conv);
    const double center[2] = {0, 0};
    MVMarkerInfo coincident = markerRecord(cpara, conv, center, 80, 0);
    std::memcpy(coincident.line[2], coincident.line[0], sizeof coincident.line[0]);
    // All four lines through one point: both axes come out the same.
    MVMarkerInfo pencil = coincident;
    const double lines[4][3] = {{1, 0, -300},
                                {0, 1, -200},
                                {std::sqrt(0.5), std::sqrt(0.5), -500 * std::sqrt(0.5)},
                                {std::sqrt(0.5), -std::sqrt(0.5), -100 * std::sqrt(0.5)}};
    std::memcpy(pencil.line, lines, sizeof lines);
    for (MVMarkerInfo *info : {&coincident, &pencil}) {
        double rot[3][3];
        for (auto &r : rot)
            for (double &x : r) x = 7.0;
        EXPECT_EQ(-1, mvGetInitRot(info, cpara, rot));
        for (auto &r : rot)
            for (double x : r) EXPECT_EQ(7.0, x);
    }
}
