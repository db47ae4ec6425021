// Camera matrix fit: the homography and focal-length fits, the principal
// point scan with its printed lines, the matrix found for boards rendered
// through a known camera, views that face the camera squarely or cannot give
// the focal lengths, and the failing fit.
#include "calib_views.h"
#include "calibration.h"
#include "core_state.h"
#include "dot_board.h"
#include "dot_marking.h"
#include "scan_output.h"

#include <MV/mv.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace mvtest;

void expectAllRows(const ScanOutput &out)
{
    ASSERT_EQ(out.loops.size(), 101u);
    for (int i = 0; i < 101; i++) EXPECT_EQ(out.loops[i], i - 50);
    EXPECT_TRUE(out.other.empty()) << out.other[0];
}

TEST(CalibHomography, RecoversAnExactHomography)
{
    const double h[8] = {1.2, 0.1, 100.0, -0.05, 0.9, 50.0, 1e-4, -2e-4};
    std::vector<MVCalibPoint> world, image;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 6; i++) {
            const double X = 40.0 * i, Y = 40.0 * j, w = h[6] * X + h[7] * Y + 1.0;
            world.push_back(MVCalibPoint{X, Y});
            image.push_back(
                MVCalibPoint{(h[0] * X + h[1] * Y + h[2]) / w, (h[3] * X + h[4] * Y + h[5]) / w});
        }
    double para[9];
    calibHomography(world.data(), image.data(), 24, para);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(para[i], h[i], 1e-9 * std::max(1.0, std::fabs(h[i])));
    EXPECT_EQ(para[8], 1.0);
}

TEST(CalibFocalLength, SolvesTheOrthogonalityEquations)
{
    // p / fx^2 + q / fy^2 = -1 for every view.
    const double fx = 600.0, fy = 700.0, alpha[3] = {0.3, 0.5, 0.8};
    double p[3], q[3];
    for (int k = 0; k < 3; k++) {
        p[k] = -fx * fx * alpha[k];
        q[k] = -fy * fy * (1.0 - alpha[k]);
    }
    double f[2] = {0.0, 0.0};
    ASSERT_EQ(calibFocalLength(p, q, 3, f), 0);
    EXPECT_NEAR(f[0], fx, 1e-6);
    EXPECT_NEAR(f[1], fy, 1e-6);

    // Systems without focal lengths: refused, f untouched.
    struct Refused {
        const char *why;
        double p[3], q[3];
    } refused[] = {
        {"positive products: negative solutions",
         {1000.0, 2000.0, 1500.0},
         {3000.0, 1000.0, 2000.0}},
        {"the same view three times: singular", {-2.4e5, -2.4e5, -2.4e5}, {-2.1e5, -2.1e5, -2.1e5}},
        {"views along one line: singular", {-2e5, -4e5, -6e5}, {-1e5, -2e5, -3e5}},
        {"a product not a number", {-2e5, NAN, -3e5}, {-2e5, -3e5, -1e5}},
        {"two views 1e-7 apart: ill-conditioned",
         {-2.4e5, -2.4e5 * (1 + 1e-7), -2.4e5},
         {-2.1e5, -2.1e5, -2.1e5}},
    };
    for (const Refused &r : refused) {
        double g[2] = {-7.0, -7.0};
        EXPECT_EQ(calibFocalLength(r.p, r.q, 3, g), -1) << r.why;
        EXPECT_EQ(g[0], -7.0) << r.why;
        EXPECT_EQ(g[1], -7.0) << r.why;
    }
}

// Distortion search, then the matrix, on boards rendered through the
// standard test camera. The search's scale s differs from the lens's own,
// so the expected matrix is the true one scaled by s_true / s_found about
// the distortion centre. Bounds are those measured on these views, with room.
TEST(CalibCameraMatrix, FindsTheCameraOfRenderedBoards)
{
    CoreStateGuard guard; // the fit sets the fitting mode
    struct Case {
        int views;
        bool rendered;
        double focal_tol, centre_tol;
    } cases[] = {{20, true, 2.5, 2.0}, {5, false, 0.5, 0.6}};
    const MVParam cam = standardTestCamera();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.views << (c.rendered ? " rendered" : " exact"));
        CalibViews v = c.rendered ? renderedViews(cam, tiltedBoardViews(c.views))
                                  : exactViews(cam, tiltedBoardViews(c.views));
        double dist[4];
        testing::internal::CaptureStdout();
        calibDistSearch(v.set(), 640, 480, dist, MV_CALIB_DIST_DOTGRID);
        testing::internal::GetCapturedStdout();

        mvFittingMode = 1;
        double mat[3][4];
        std::memset(mat, 0x7f, sizeof mat);
        testing::internal::CaptureStdout();
        const int r = calibCameraMatrix(v.set(), dist, 640, 480, mat);
        const ScanOutput out = parseScan(testing::internal::GetCapturedStdout());
        ASSERT_EQ(r, 0);
        EXPECT_EQ(mvFittingMode, 0);

        const double k = cam.dist_factor[3] / dist[3];
        const double x0 = cam.dist_factor[0], y0 = cam.dist_factor[1];
        EXPECT_NEAR(mat[0][0], k * cam.mat[0][0], c.focal_tol);
        EXPECT_NEAR(mat[1][1], k * cam.mat[1][1], c.focal_tol);
        EXPECT_NEAR(mat[0][2], x0 + k * (cam.mat[0][2] - x0), c.centre_tol);
        EXPECT_NEAR(mat[1][2], y0 + k * (cam.mat[1][2] - y0), c.centre_tol);
        const double zero[6][2] = {{0, 1}, {1, 0}, {2, 0}, {2, 1}, {0, 3}, {1, 3}};
        for (const auto &z : zero) EXPECT_EQ(mat[(int)z[0]][(int)z[1]], 0.0);
        EXPECT_EQ(mat[2][2], 1.0);
        EXPECT_EQ(mat[2][3], 0.0);

        // Every row numbered, and the last improvement is the matrix.
        expectAllRows(out);
        ASSERT_FALSE(out.improvements.empty());
        const std::vector<double> &last = out.improvements.back();
        EXPECT_NEAR(last[0], mat[0][0], 1e-6);
        EXPECT_NEAR(last[1], mat[1][1], 1e-6);
        EXPECT_NEAR(last[2], mat[0][2], 1e-6);
        EXPECT_NEAR(last[3], mat[1][2], 1e-6);
        EXPECT_LT(last[4], c.rendered ? 2.0 : 0.05);
        for (size_t i = 1; i < out.improvements.size(); i++)
            EXPECT_LT(out.improvements[i][4], out.improvements[i - 1][4]);
    }
}

TEST(CalibCameraMatrix, ScanStaysInsideTheImage)
{
    CoreStateGuard guard; // the fit sets the fitting mode
    // A camera whose principal point (40, 30) and distortion centre (20, 15)
    // lie near the top-left corner: only candidates with 0 <= cx < 640 and
    // 0 <= cy < 480 are tried, the rows are all numbered.
    MVParam cam = standardTestCamera();
    cam.mat[0][2] = 40.0;
    cam.mat[1][2] = 30.0;
    const double dist[4] = {20.0, 15.0, 0.0, 1.0};
    std::memcpy(cam.dist_factor, dist, sizeof dist);
    CalibViews v = exactViews(cam, tiltedBoardViews(3));
    double mat[3][4];
    testing::internal::CaptureStdout();
    EXPECT_EQ(calibCameraMatrix(v.set(), dist, 640, 480, mat), 0);
    const ScanOutput out = parseScan(testing::internal::GetCapturedStdout());
    expectAllRows(out);
    EXPECT_EQ(mat[0][2], 40.0);
    EXPECT_EQ(mat[1][2], 30.0);
    ASSERT_FALSE(out.improvements.empty());
    for (const std::vector<double> &imp : out.improvements) {
        EXPECT_GE(imp[2], 0.0);
        EXPECT_LE(imp[2], 70.0);
        EXPECT_GE(imp[3], 0.0);
        EXPECT_LE(imp[3], 65.0);
    }
}

// A camera with square pixels and no lens distortion, and board points
// taken from the board's middle, so that a face-on view's homography comes
// out with p6 = p7 = 0 exactly: the view at depth 528 (1.25 pixels per
// board unit) whose middle lies at (309, 253) in the image.
MVParam squareCamera()
{
    MVParam cam = standardTestCamera();
    cam.mat[1][1] = cam.mat[0][0] = 660.0;
    const double dist[4] = {318.0, 243.0, 0.0, 1.0};
    std::memcpy(cam.dist_factor, dist, sizeof dist);
    return cam;
}

// Pixels per board unit of that face-on view.
const double kFaceOnScale = 1.25;

TEST(CalibCameraMatrix, FaceOnViewIsLeftOutOfTheFocalLengths)
{
    CoreStateGuard guard; // the fit sets the fitting mode
    const MVParam cam = squareCamera();
    const DotBoard board;
    CalibViews tilted = exactViews(cam, tiltedBoardViews(4), board);
    centreWorld(tilted, board);
    CalibViews with_face_on = tilted;
    with_face_on.points.push_back(faceOnView(tilted, 309.0, 253.0, kFaceOnScale));

    // The face-on view has no vanishing points (p6 = p7 = 0), and with its
    // products the focal lengths would be lost.
    const std::vector<MVCalibPoint> ideal = idealPoints(with_face_on, cam.dist_factor);
    double para[9];
    calibHomography(tilted.world.data(), &ideal[4 * 24], 24, para);
    ASSERT_EQ(para[6], 0.0);
    ASSERT_EQ(para[7], 0.0);
    double p[5], q[5];
    for (int k = 0; k < 5; k++) {
        calibHomography(tilted.world.data(), &ideal[k * 24], 24, para);
        p[k] = (para[0] / para[6] - 318.0) * (para[1] / para[7] - 318.0);
        q[k] = (para[3] / para[6] - 243.0) * (para[4] / para[7] - 243.0);
    }
    double lost[2] = {0.0, 0.0};
    const int lost_r = calibFocalLength(p, q, 5, lost);
    EXPECT_TRUE(lost_r < 0 || !std::isfinite(lost[0]) || !std::isfinite(lost[1]));

    // Left out, it leaves the focal lengths of the other views; its pose
    // error still counts.
    double f4[2], err4, f5[2], err5;
    const std::vector<MVCalibPoint> ideal4 = idealPoints(tilted, cam.dist_factor);
    ASSERT_EQ(calibFocalAndError(tilted.set(), ideal4.data(), cam.dist_factor, 318.0, 243.0, f4,
                                 &err4),
              0);
    ASSERT_EQ(calibFocalAndError(with_face_on.set(), ideal.data(), cam.dist_factor, 318.0, 243.0,
                                 f5, &err5),
              0);
    EXPECT_EQ(f5[0], f4[0]);
    EXPECT_EQ(f5[1], f4[1]);
    EXPECT_NEAR(f5[0], 660.0, 0.01);
    EXPECT_NEAR(f5[1], 660.0, 0.01);
    EXPECT_LT(err5, 0.01);
    EXPECT_NE(err5, err4);

    // The whole fit finds the camera.
    double mat[3][4];
    testing::internal::CaptureStdout();
    const int r = calibCameraMatrix(with_face_on.set(), cam.dist_factor, 640, 480, mat);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(r, 0);
    EXPECT_EQ(mat[0][2], 318.0);
    EXPECT_EQ(mat[1][2], 243.0);
    EXPECT_NEAR(mat[0][0], 660.0, 0.01);
    EXPECT_NEAR(mat[1][1], 660.0, 0.01);
}

// Sets of views rendered through the calibration tests' camera (fx 660, fy
// 655) and fitted with its own distortion factors: views that cannot give
// the focal lengths (all the same, all nearly face-on) fail the fit before
// any candidate has focal lengths; a face-on view among tilted ones is left
// out of them. A fit that succeeds is within 2 % of the camera.
TEST(CalibCameraMatrix, ViewsWithoutFocalInformationFailOrAreLeftOut)
{
    CoreStateGuard guard; // the fit sets the fitting mode
    const BoardView tilted[5] = {{32, 0, 4, 0, 0, 400},
                                 {39, 80, -6, 8, -6, 410},
                                 {38, 207, 8, -10, 8, 390},
                                 {42, 301, -10, 6, 4, 420},
                                 {37, 131, 12, -4, -8, 400}};
    const BoardView face_on = {0, 0, 0, 0, 0, 400};
    std::vector<BoardView> five(tilted, tilted + 5), same(3, tilted[0]), flat = five,
                                                                         four_and_face = five;
    for (BoardView &b : flat) {
        b.tilt = 1.5;
        b.spin = 0.0;
    }
    four_and_face[4] = face_on;
    struct Case {
        const char *name;
        std::vector<BoardView> views;
        bool rendered;
        bool fits;
    } cases[] = {
        {"five tilted views", five, true, true},
        {"one view three times", same, true, false},
        {"five views tilted by 1.5 degrees", flat, true, false},
        {"four tilted views and one face-on", four_and_face, true, true},
        {"the same, exact dots", four_and_face, false, true},
    };
    const MVParam cam = calibTestCamera();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalibViews v = c.rendered ? renderedViews(cam, c.views) : exactViews(cam, c.views);
        double mat[3][4];
        std::memset(mat, 0, sizeof mat);
        testing::internal::CaptureStdout();
        const int r = calibCameraMatrix(v.set(), cam.dist_factor, 640, 480, mat);
        const ScanOutput out = parseScan(testing::internal::GetCapturedStdout());
        expectAllRows(out);
        if (c.fits) {
            ASSERT_EQ(r, 0);
            EXPECT_NEAR(mat[0][0], 660.0, 0.02 * 660.0);
            EXPECT_NEAR(mat[1][1], 655.0, 0.02 * 655.0);
        } else {
            EXPECT_EQ(r, -1) << "fx " << mat[0][0] << ", fy " << mat[1][1];
            EXPECT_TRUE(out.improvements.empty());
        }
    }
}

TEST(CalibCameraMatrix, FailingFits)
{
    CoreStateGuard guard; // the fit sets the fitting mode
    const MVParam cam = squareCamera();
    const DotBoard board;
    const double nothing = 12345.0;
    auto untouched = [&](double mat[3][4]) {
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 4; c++)
                if (mat[r][c] != nothing) return false;
        return true;
    };

    // Only face-on views: no principal point has focal lengths; nothing is
    // written, every row is still numbered.
    {
        CalibViews v = exactViews(cam, tiltedBoardViews(1), board);
        centreWorld(v, board);
        v.points[0] = faceOnView(v, 309.0, 253.0, kFaceOnScale);
        v.points.push_back(faceOnView(v, 277.0, 279.0, kFaceOnScale));
        double mat[3][4];
        for (auto &row : mat)
            for (double &x : row) x = nothing;
        testing::internal::CaptureStdout();
        EXPECT_EQ(calibCameraMatrix(v.set(), cam.dist_factor, 640, 480, mat), -1);
        const ScanOutput out = parseScan(testing::internal::GetCapturedStdout());
        expectAllRows(out);
        EXPECT_TRUE(out.improvements.empty());
        EXPECT_TRUE(untouched(mat));
    }

    // Dots in no order: no pose fits the corners, the least error is 100 or more.
    {
        CalibViews v = exactViews(cam, tiltedBoardViews(3), board);
        std::mt19937 rng(7);
        for (auto &frame : v.points) std::shuffle(frame.begin(), frame.end(), rng);
        double mat[3][4];
        testing::internal::CaptureStdout();
        EXPECT_EQ(calibCameraMatrix(v.set(), cam.dist_factor, 640, 480, mat), -1);
        const ScanOutput out = parseScan(testing::internal::GetCapturedStdout());
        expectAllRows(out);
        if (!out.improvements.empty()) { EXPECT_GE(out.improvements.back()[4], 100.0); }
    }

    // Sets the fit cannot take: refused before the scan, nothing written.
    {
        CalibViews v = exactViews(cam, tiltedBoardViews(3), board);
        MVCalibImageSet bad[3] = {*v.set(), *v.set(), *v.set()};
        bad[0].frame_num = 0;
        bad[1].frame_num = MV_CALIB_MAX_FRAMES + 1;
        bad[2].grid_world = nullptr;
        for (const MVCalibImageSet &set : bad) {
            double mat[3][4];
            for (auto &row : mat)
                for (double &x : row) x = nothing;
            testing::internal::CaptureStdout();
            EXPECT_EQ(calibCameraMatrix(&set, cam.dist_factor, 640, 480, mat), -1);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_TRUE(untouched(mat));
        }
    }
}

} // namespace
