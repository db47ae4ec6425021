// Camera model: distortion mappings, decomposition, stereo transform, camera fit.
#include <MV/param.h>

#include "pose_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using posefix::axisRotation;

// P = K [R | t] with K = [[fx, skew, cx], [0, fy, cy], [0, 0, 1]].
void camera(const double k[5], double r[3][3], const double t[3], double p[3][4], double K[3][4],
            double T[3][4])
{
    // k holds the intrinsics in the order fx, skew, cx, fy, cy. K and T are returned next to the
    // product so that tests can compare a decomposition with the factors p was built from.
    double kk[3][3] = {{k[0], k[1], k[2]}, {0, k[3], k[4]}, {0, 0, 1}};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            T[i][j] = r[i][j];
            K[i][j] = kk[i][j];
        }
        T[i][3] = t[i];
        K[i][3] = 0.0;
    }
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) {
            p[i][j] = 0.0;
            for (int m = 0; m < 3; m++) p[i][j] += kk[i][m] * T[m][j];
        }
    }
}

// Both matrices are compared with an absolute tolerance; a tolerance of 0.0 demands equal values,
// which the tests use to prove that an output was left alone.
void expectNear34(double a[3][4], double b[3][4], double tol)
{
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(a[i][j], b[i][j], tol) << "[" << i << "][" << j << "]";
    }
}

} // namespace

TEST(Distortion, ExactCases)
{
    // The four factors are centre x, centre y, distortion strength and scale. In the second row
    // the offset (10, -5) becomes (20, -10), giving (340, 230); in the third the offset 100 is
    // multiplied by 0.999, giving 320 + 99.9 = 419.9.
    struct Case {
        double d[4];
        double ix, iy; // ideal
        double ox, oy; // observed
    } cases[] = {
        {{320, 240, 0, 1}, 17.25, -3.5, 17.25, -3.5}, // no distortion: identity
        {{320, 240, 0, 2}, 330, 235, 340, 230},       // s = 2 doubles the offset
        {{320, 240, 10, 1}, 420, 240, 419.9, 240},    // r = 1 - 1e-7 * 10000
        {{320, 240, 10, 1}, 320, 240, 320, 240},      // centre
        {{318.5, 263.5, 26.2, 0.98}, 318.5, 263.5, 318.5, 263.5},
    };
    for (const Case &c : cases) {
        double ox, oy, ix, iy;
        ASSERT_EQ(mvParamIdeal2Observ(c.d, c.ix, c.iy, &ox, &oy), 0);
        EXPECT_NEAR(ox, c.ox, 1e-12) << c.ix << "," << c.iy;
        EXPECT_NEAR(oy, c.oy, 1e-12) << c.ix << "," << c.iy;
        ASSERT_EQ(mvParamObserv2Ideal(c.d, c.ox, c.oy, &ix, &iy), 0);
        // The way back is solved by iteration, so its tolerance is looser than the 1e-12 of the
        // direct formula.
        EXPECT_NEAR(ix, c.ix, 1e-9) << c.ox << "," << c.oy;
        EXPECT_NEAR(iy, c.iy, 1e-9) << c.ox << "," << c.oy;
    }
}

TEST(Distortion, RoundTripAccuracyOfThreeNewtonSteps)
{
    // Largest distance between an ideal point and observed-to-ideal of its
    // observed point, over a 640 x 480 grid. With strong distortion three steps
    // leave a measurable residue in the corners, between the bounds given.
    struct Case {
        double f, s;
        double min_err, max_err;
    } cases[] = {
        {0, 1, 0, 1e-12},      {10, 1, 0, 1e-12},       {26.2, 0.98, 0, 1e-12},
        {-10, 1.03, 0, 1e-12}, {50, 1, 1e-10, 2e-9},    {-50, 1.03, 1e-11, 2e-10},
        {100, 1, 3e-5, 3e-4},  {100, 1.03, 1e-4, 1e-3},
    };
    // The lower bounds matter as much as the upper ones: a solver with more steps would leave a
    // smaller residue and fail the strong rows. For f = 100 and s = 1 the farthest corner (640, 0)
    // has a squared distance of about 172795 from the centre, so the factor there is about 1 -
    // 0.173 = 0.827.
    for (const Case &c : cases) {
        double d[4] = {318.5, 263.5, c.f, c.s};
        double worst = 0.0;
        for (int y = 0; y <= 480; y += 8) {
            for (int x = 0; x <= 640; x += 8) {
                double ox, oy, ix, iy;
                mvParamIdeal2Observ(d, x, y, &ox, &oy);
                mvParamObserv2Ideal(d, ox, oy, &ix, &iy);
                worst = std::fmax(worst, std::hypot(ix - x, iy - y));
            }
        }
        EXPECT_GE(worst, c.min_err) << "f=" << c.f << " s=" << c.s;
        EXPECT_LE(worst, c.max_err) << "f=" << c.f << " s=" << c.s;
    }
}

TEST(Distortion, BarrelPullsTowardsCentre)
{
    // The offset (300, -200) has a squared length of 130000, so the factor is 1 - 3e-7 * 130000 =
    // 0.961 and the observed point is about (608.3, 47.8). The point lies above the centre, so
    // being pulled inwards makes its y larger.
    double d[4] = {320, 240, 30, 1};
    double ox, oy;
    mvParamIdeal2Observ(d, 620, 40, &ox, &oy);
    EXPECT_LT(ox, 620);
    EXPECT_GT(oy, 40);
    double ix, iy;
    // The same coordinates taken as an observed point must move the other way, outwards from the
    // centre.
    mvParamObserv2Ideal(d, 620, 40, &ix, &iy);
    EXPECT_GT(ix, 620);
    EXPECT_LT(iy, 40);
}

TEST(Decomposition, RecoversIntrinsicsAndPose)
{
    double k[5] = {700.5, 2.5, 316.0, 710.25, 241.5};
    double r[3][3];
    axisRotation(0.2, -1.0, 0.4, 0.9, r);
    double t[3] = {-20.0, 35.0, 480.0};
    double p[3][4], K[3][4], T[3][4];
    camera(k, r, t, p, K, T);

    // A projection matrix is defined only up to a factor, so each multiple has to give the same K
    // and pose. The negative factors check that the sign is resolved too, instead of ending up in
    // K or in a mirrored rotation.
    for (double scale : {1.0, -1.0, 3.0, -0.01}) {
        double src[3][4];
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 4; j++) src[i][j] = p[i][j] * scale;
        }
        double gotK[3][4], gotT[3][4];
        ASSERT_EQ(mvParamDecompMat(src, gotK, gotT), 0);
        expectNear34(gotK, K, 1e-9);
        expectNear34(gotT, T, 1e-9);
        // These entries are compared exactly: K must be normalised to 1 in the corner and hold
        // true zeros below the diagonal and in the last column, not small residues.
        EXPECT_EQ(gotK[2][2], 1.0);
        EXPECT_EQ(gotK[1][0], 0.0);
        EXPECT_EQ(gotK[2][0], 0.0);
        EXPECT_EQ(gotK[2][1], 0.0);
        for (int i = 0; i < 3; i++) EXPECT_EQ(gotK[i][3], 0.0);
    }

    // The wrapper for whole parameter sets has to replace the matrix by K and pass the image size
    // and distortion factors through unchanged, the latter byte for byte.
    MVParam src = {};
    src.xsize = 640;
    src.ysize = 480;
    std::memcpy(src.mat, p, sizeof p);
    double dist[4] = {318.5, 263.5, 26.2, 0.98};
    std::memcpy(src.dist_factor, dist, sizeof dist);
    MVParam out;
    double trans[3][4];
    ASSERT_EQ(mvParamDecomp(&src, &out, trans), 0);
    EXPECT_EQ(out.xsize, 640);
    EXPECT_EQ(out.ysize, 480);
    EXPECT_EQ(std::memcmp(out.dist_factor, dist, sizeof dist), 0);
    expectNear34(out.mat, K, 1e-9);
    expectNear34(trans, T, 1e-9);
}

TEST(Decomposition, StereoTransform)
{
    double k[5] = {650, 0, 320, 655, 240};
    double rl[3][3], rr[3][3];
    axisRotation(0, 1, 0, 0.1, rl);
    axisRotation(0.3, 1, 0, -0.2, rr);
    double tl[3] = {10, 0, 500}, tr[3] = {-110, 5, 520};
    double pl[3][4], pr[3][4], K[3][4], TL[3][4], TR[3][4];
    camera(k, rl, tl, pl, K, TL);
    camera(k, rr, tr, pr, K, TR);

    double kl[3][4], kr[3][4], l2r[3][4];
    // With the same matrix on both sides the left and right coordinates coincide, so the transform
    // must be the identity.
    ASSERT_EQ(mvsParamGetMat(pl, pl, kl, kr, l2r), 0);
    double id[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    expectNear34(l2r, id, 1e-9);

    ASSERT_EQ(mvsParamGetMat(pl, pr, kl, kr, l2r), 0);
    expectNear34(kl, K, 1e-9);
    expectNear34(kr, K, 1e-9);
    // l2r maps a point's left-camera coordinates to its right-camera ones.
    const double x[3] = {12, -7, 30};
    double cl[3], cr[3], mapped[3];
    // The same world point is expressed in both cameras through the known poses. Applying l2r to
    // the left result must then give the right one, which tests the transform without relying on a
    // formula for it.
    for (int i = 0; i < 3; i++) {
        cl[i] = TL[i][0] * x[0] + TL[i][1] * x[1] + TL[i][2] * x[2] + TL[i][3];
        cr[i] = TR[i][0] * x[0] + TR[i][1] * x[1] + TR[i][2] * x[2] + TR[i][3];
    }
    for (int i = 0; i < 3; i++) {
        mapped[i] = l2r[i][0] * cl[0] + l2r[i][1] * cl[1] + l2r[i][2] * cl[2] + l2r[i][3];
        EXPECT_NEAR(mapped[i], cr[i], 1e-8);
    }

    // A left matrix whose pose cannot be inverted: -1, transform untouched.
    double flat[3][4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 5}};
    double keep[3][4];
    for (int i = 0; i < 3; i++) {
        // The transform is filled with 42 before the call, so any write to it on the failing path
        // would be seen by the comparison with tolerance 0.
        for (int j = 0; j < 4; j++) keep[i][j] = l2r[i][j] = 42.0;
    }
    EXPECT_EQ(mvsParamGetMat(flat, pr, kl, kr, l2r), -1);
    expectNear34(l2r, keep, 0.0);
}

TEST(CameraFit, RecoversExactMatrixAndRefusesBadInput)
{
    double k[5] = {700, 1.5, 320, 705, 240};
    double r[3][3];
    axisRotation(1, 0.2, 0.1, 0.5, r);
    double t[3] = {5, -8, 400};
    double p[3][4], K[3][4], T[3][4];
    camera(k, r, t, p, K, T);
    double want[3][4];
    for (int i = 0; i < 3; i++) {
        // Rescales the matrix so that its last element is 100, the normalisation the fit returns.
        // Here p[2][3] is the depth 400, so each element is multiplied by 0.25.
        for (int j = 0; j < 4; j++) want[i][j] = p[i][j] * 100.0 / p[2][3];
    }

    std::vector<double> world, image;
    const int n = 12;
    for (int q = 0; q < n; q++) {
        // X and Y run over a 4 x 3 grid while Z cycles through 0, 40, 80, 20 and 60, which keeps
        // the points off a common plane, even the first six.
        double X = (q % 4) * 40.0 - 60.0, Y = (q / 4) * 35.0 - 35.0, Z = (q * 7 % 5) * 20.0;
        double h = want[2][0] * X + want[2][1] * Y + want[2][2] * Z + want[2][3];
        world.insert(world.end(), {X, Y, Z});
        image.push_back((want[0][0] * X + want[0][1] * Y + want[0][2] * Z + want[0][3]) / h);
        image.push_back((want[1][0] * X + want[1][1] * Y + want[1][2] * Z + want[1][3]) / h);
    }
    // The pointers are taken after the vectors are full, because growing a vector can move its
    // storage.
    auto *w = (double(*)[3])world.data();
    auto *s = (double(*)[2])image.data();

    // Six is the smallest usable count: a matrix with a fixed scale has 11 unknowns and each point
    // gives two equations, so 6 points give 12 and 5 would give only 10.
    for (int count : {6, n}) {
        double got[3][4];
        ASSERT_EQ(mvParamGet(w, s, count, got), 0) << count;
        expectNear34(got, want, 1e-6 * 1000);
        for (int i = 0; i < 3; i++) {
            // The elements differ greatly in size, so the ratio checks the small ones more
            // strictly than the absolute bound of 1e-3 above.
            for (int j = 0; j < 4; j++) EXPECT_NEAR(got[i][j] / want[i][j], 1.0, 1e-7) << count;
        }
        EXPECT_EQ(got[2][3], 100.0);
    }

    double keep[3][4];
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 4; j++) keep[i][j] = 7.0;
    }
    double got[3][4];
    // The three refused calls below share this buffer, and the comparison at the end shows that
    // none of them wrote to it.
    std::memcpy(got, keep, sizeof got);
    EXPECT_EQ(mvParamGet(w, s, 5, got), -1);
    std::vector<double> many_w(1001 * 3, 1.0), many_s(1001 * 2, 1.0);
    EXPECT_EQ(mvParamGet((double(*)[3])many_w.data(), (double(*)[2])many_s.data(), 1001, got), -1);

    // All world points on the plane Z = 0: the normal matrix is singular.
    std::vector<double> flat = world;
    // With Z = 0 throughout, the coefficients of the matrix's third column vanish from the
    // equations, so those elements cannot be determined. flat is a copy, which leaves world and
    // the pointer w intact.
    for (int q = 0; q < n; q++) flat[q * 3 + 2] = 0.0;
    EXPECT_EQ(mvParamGet((double(*)[3])flat.data(), s, n, got), -1);
    expectNear34(got, keep, 0.0);
}

TEST(Decomposition, IntegerCameraGivesItsRationalFactors)
{
    // 13 K [R | t] with K = [[5, 5, 2], [0, 5, 1], [0, 0, 1]], t = (1, 1, 2) and
    // the rows of R (4, -3, 0) / 5, (36, 48, -25) / 65, (3, 4, 12) / 13: the
    // decomposition's row lengths are 13 and 65 and its projections 13, 65 and 26.
    double src[3][4] = {{94, 17, -1, 182}, {39, 52, -13, 91}, {3, 4, 12, 26}};
    double K[3][4] = {{5, 5, 2, 0}, {0, 5, 1, 0}, {0, 0, 1, 0}};
    double T[3][4] = {{4.0 / 5, -3.0 / 5, 0, 1},
                      {36.0 / 65, 48.0 / 65, -25.0 / 65, 1},
                      {3.0 / 13, 4.0 / 13, 12.0 / 13, 2}};
    double gotK[3][4], gotT[3][4];
    ASSERT_EQ(mvParamDecompMat(src, gotK, gotT), 0);
    // The translation follows from the last column by back substitution: 26 / 13 = 2, then (91 -
    // 13 * 2) / 65 = 1, then (182 - 65 * 1 - 26 * 2) / 65 = 1.
    expectNear34(gotK, K, 1e-12);
    expectNear34(gotT, T, 1e-15);
}
