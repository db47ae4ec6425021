// The calibration library against the plain version of its methods
// (tests/support/calib/plain_calibration): the same results, bit for bit,
// and the same printed lines, on several sets of views.
#include "calib_views.h"
#include "calibration.h"
#include "core_state.h"
#include "dot_board.h"
#include "dot_marking.h"
#include "plain_calibration.h"

#include <MV/param.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace mvtest;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

#define EXPECT_SAME(a, b) EXPECT_PRED2(sameBits, a, b)

// The sets the comparisons run on.
CalibViews rendered20()
{
    return renderedViews(standardTestCamera(), tiltedBoardViews(20));
}

CalibViews rendered2()
{
    return renderedViews(standardTestCamera(), tiltedBoardViews(2));
}

CalibViews pincushion1()
{
    return exactViews(lensCamera(330.0, 228.0, -25.0, 1.0), tiltedBoardViews(1));
}

// Exact views through a camera with its principal point (40, 30) and its
// distortion centre (20, 15) near the corner: a short scan.
MVParam cornerCamera()
{
    MVParam cam = lensCamera(20.0, 15.0, 30.0, 1.0);
    cam.mat[0][2] = 40.0;
    cam.mat[1][2] = 30.0;
    return cam;
}

// Exact views through a camera with its principal point (642, 482) just
// beyond the image's last column and row, and its distortion centre
// (630, 470).
MVParam farCornerCamera()
{
    MVParam cam = lensCamera(630.0, 470.0, 30.0, 1.0);
    cam.mat[0][2] = 642.0;
    cam.mat[1][2] = 482.0;
    return cam;
}

// Two tilted views and a face-on one whose homography has p6 = p7 = 0 (see
// the camera matrix tests), board points from the board's middle.
CalibViews faceOnSet(const double dist[4])
{
    MVParam cam = standardTestCamera();
    cam.mat[0][0] = cam.mat[1][1] = 660.0;
    std::memcpy(cam.dist_factor, dist, 4 * sizeof(double));
    const DotBoard board;
    CalibViews v = exactViews(cam, tiltedBoardViews(2), board);
    centreWorld(v, board);
    v.points.push_back(faceOnView(v, 309.0, 253.0, 1.25));
    return v;
}

// Exact views through the calibration tests' camera, two of which the focal
// lengths leave out: one with a board axis parallel to the image plane (its
// vanishing point out by rounding alone) and one face-on. And the same view
// three times, whose focal system is singular.
CalibViews withoutFocalInformation()
{
    const BoardView views[5] = {{32, 0, 4, 0, 0, 400},
                                {39, 80, -6, 8, -6, 410},
                                {38, 207, 8, -10, 8, 390},
                                {42, 301, -10, 6, 4, 420},
                                {0, 0, 0, 0, 0, 400}};
    return exactViews(calibTestCamera(), std::vector<BoardView>(views, views + 5));
}

CalibViews sameViewThrice()
{
    return exactViews(calibTestCamera(),
                      std::vector<BoardView>(3, BoardView{39, 80, -6, 8, -6, 410}));
}

TEST(CalibPlainMatch, StraightnessScores)
{
    CalibViews sets[2] = {rendered20(), pincushion1()};
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> c(250.0, 390.0), f(-100.0, 200.0), s(0.9, 1.1);
    for (CalibViews &v : sets)
        for (int i = 0; i < 30; i++) {
            const double factor[4] = {c(rng), c(rng) - 70.0, f(rng), i % 2 ? 1.0 : s(rng)};
            EXPECT_SAME(calibDistError(v.set(), factor), plaincalib::distError(v.set(), factor));
            EXPECT_SAME(calibDistErrorSum(v.set(), factor),
                        plaincalib::distErrorSum(v.set(), factor));
        }
    const double x[5] = {10.0, 80.0, 150.0, 220.0, 290.0}, y[5] = {30.0, 41.0, 55.5, 62.0, 80.0};
    const double factor[4] = {300.0, 200.0, 60.0, 0.97};
    EXPECT_SAME(calibLineResidual(x, y, 5, factor), plaincalib::lineResidual(x, y, 5, factor));
}

TEST(CalibPlainMatch, FactorFits)
{
    // Rendered views, and exact ones through lenses beyond the reach of the
    // fits' stages, where their first and last values decide.
    CalibViews sets[3] = {renderedViews(standardTestCamera(), tiltedBoardViews(5)),
                          exactViews(lensCamera(315.0, 240.0, 205.0, 1.0), tiltedBoardViews(2)),
                          exactViews(lensCamera(315.0, 240.0, -115.0, 1.0), tiltedBoardViews(2))};
    for (int i = 0; i < 27; i++) {
        CalibViews &v = sets[i / 9];
        const double x0 = 290.0 + 25.0 * (i % 3), y0 = 220.0 + 20.0 * (i % 9 / 3);
        double fast[4] = {x0, y0, 7.0, 1.0}, plain[4] = {x0, y0, 7.0, 1.0};
        EXPECT_SAME(calibDistFactorFit(v.set(), fast), plaincalib::distFactorFit(v.set(), plain));
        EXPECT_SAME(fast[2], plain[2]);
        double fast_nn[4] = {x0, y0, 7.0, 1.0}, plain_nn[4] = {x0, y0, 7.0, 1.0};
        EXPECT_SAME(calibDistFactorFitNonNeg(v.set(), fast_nn),
                    plaincalib::distFactorFitNonNeg(v.set(), plain_nn));
        EXPECT_SAME(fast_nn[2], plain_nn[2]);
    }
}

TEST(CalibPlainMatch, DistortionSearch)
{
    struct Case {
        CalibViews views;
        MVCalibDistVariant variant;
    } cases[] = {{pincushion1(), MV_CALIB_DIST_DOTGRID},
                 {pincushion1(), MV_CALIB_DIST_NONNEG_SUM},
                 {rendered2(), MV_CALIB_DIST_DOTGRID}};
    for (Case &c : cases) {
        double fast[4], plain[4];
        testing::internal::CaptureStdout();
        calibDistSearch(c.views.set(), 640, 480, fast, c.variant);
        const std::string fast_out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        plaincalib::distSearch(c.views.set(), 640, 480, plain, c.variant);
        const std::string plain_out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fast_out, plain_out);
        for (int i = 0; i < 4; i++) EXPECT_SAME(fast[i], plain[i]);
    }
}

TEST(CalibPlainMatch, HomographiesAndFocalLengths)
{
    CalibViews v = rendered20();
    const double dist[4] = {316.0, 245.0, 12.0, 1.0};
    const std::vector<MVCalibPoint> ideal = idealPoints(v, dist);
    double p[20], q[20];
    for (int k = 0; k < 20; k++) {
        double fast[9], plain[9];
        calibHomography(v.world.data(), &ideal[k * 24], 24, fast);
        plaincalib::homography(v.world.data(), &ideal[k * 24], 24, plain);
        for (int i = 0; i < 9; i++) EXPECT_SAME(fast[i], plain[i]);
        p[k] = (fast[0] / fast[6] - 318.0) * (fast[1] / fast[7] - 318.0);
        q[k] = (fast[3] / fast[6] - 243.0) * (fast[4] / fast[7] - 243.0);
    }
    for (int n : {2, 7, 20}) {
        double fast[2] = {0.0, 0.0}, plain[2] = {0.0, 0.0};
        EXPECT_EQ(calibFocalLength(p, q, n, fast), plaincalib::focalLength(p, q, n, plain));
        EXPECT_SAME(fast[0], plain[0]);
        EXPECT_SAME(fast[1], plain[1]);
    }
}

TEST(CalibPlainMatch, FocalLengthsAndErrorPerPrincipalPoint)
{
    CoreStateGuard guard; // the fits set the fitting mode
    const double dist[4] = {318.0, 243.0, 0.0, 1.0};
    const MVParam cam = calibTestCamera();
    struct Set {
        CalibViews views;
        const double *dist;
        int fits; // of the 12 principal points
    } sets[] = {{rendered20(), dist, 12},
                {faceOnSet(dist), dist, 12},
                {withoutFocalInformation(), cam.dist_factor, 12},
                {sameViewThrice(), cam.dist_factor, 0}};
    for (Set &set : sets) {
        CalibViews &v = set.views;
        const std::vector<MVCalibPoint> ideal = idealPoints(v, set.dist);
        int fits = 0;
        for (int i = 0; i < 12; i++) {
            const double cx = 318.0 + (i % 4) * 7 - 10, cy = 243.0 + (i / 4) * 9 - 9;
            double ff[2] = {0.0, 0.0}, pf[2] = {0.0, 0.0}, fe = 0.0, pe = 0.0;
            const int fr = calibFocalAndError(v.set(), ideal.data(), set.dist, cx, cy, ff, &fe);
            const int pr =
                plaincalib::focalAndError(v.set(), ideal.data(), set.dist, cx, cy, pf, &pe);
            EXPECT_EQ(fr, pr);
            EXPECT_SAME(ff[0], pf[0]);
            EXPECT_SAME(ff[1], pf[1]);
            EXPECT_SAME(fe, pe);
            fits += fr == 0;
        }
        EXPECT_EQ(fits, set.fits);
    }
}

TEST(CalibPlainMatch, CameraMatrixScan)
{
    CoreStateGuard guard; // the fits set the fitting mode
    const double face_dist[4] = {318.0, 243.0, 0.0, 1.0};
    const MVParam corner = cornerCamera();
    struct Case {
        CalibViews views;
        double dist[4];
        int xsize, ysize;
    } cases[] = {
        // Two rendered views over the whole scan.
        {rendered2(), {316.0, 245.0, 12.0, 1.0067}, 640, 480},
        // A scan cut short by the image corner.
        {exactViews(corner, tiltedBoardViews(4)), {20.0, 15.0, 30.0, 1.0}, 640, 480},
        // The principal point beyond the last column and row: the scan ends at them.
        {exactViews(farCornerCamera(), tiltedBoardViews(3)), {630.0, 470.0, 30.0, 1.0}, 640, 480},
        // With a face-on view; the frame size keeps the scan short.
        {faceOnSet(face_dist), {318.0, 243.0, 0.0, 1.0}, 340, 262},
    };
    for (Case &c : cases) {
        double fast[3][4], plain[3][4];
        std::memset(fast, 0, sizeof fast);
        std::memset(plain, 0, sizeof plain);
        testing::internal::CaptureStdout();
        const int fr = calibCameraMatrix(c.views.set(), c.dist, c.xsize, c.ysize, fast);
        const std::string fast_out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        const int pr = plaincalib::cameraMatrix(c.views.set(), c.dist, c.xsize, c.ysize, plain);
        const std::string plain_out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(fr, pr);
        EXPECT_EQ(fast_out, plain_out);
        for (int r = 0; r < 3; r++)
            for (int k = 0; k < 4; k++) EXPECT_SAME(fast[r][k], plain[r][k]);
        EXPECT_NE(fast_out.find("F = ("), std::string::npos);
    }
}

} // namespace
