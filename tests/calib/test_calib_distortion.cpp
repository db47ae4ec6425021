// Lens distortion search: the residual of one dot line, the dot lines of a
// grid, the factor fits and their variant without negative factors, the
// scale from the image borders, the tie rules, and the factors found on
// boards rendered through cameras with known distortion.
#include "calib_views.h"
#include "calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace mvtest;

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One frame of cols x rows dots at random positions in a 640 x 480 image.
CalibViews randomFrame(int cols, int rows, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(20.0, 620.0), uy(20.0, 460.0);
    CalibViews v;
    v.cols = cols;
    v.rows = rows;
    v.points.emplace_back();
    for (int i = 0; i < cols * rows; i++) v.points[0].push_back(MVCalibPoint{ux(rng), uy(rng)});
    return v;
}

TEST(CalibLineResidual, KnownPointSets)
{
    const double plain[4] = {320.0, 240.0, 0.0, 1.0};
    // Corners of a 4 x 2 rectangle: the line through the middle along x,
    // each corner 1 from it.
    const double rx[4] = {0.0, 4.0, 0.0, 4.0}, ry[4] = {0.0, 0.0, 2.0, 2.0};
    EXPECT_NEAR(calibLineResidual(rx, ry, 4, plain), 4.0, 1e-9);
    // Points of a sloped straight line.
    const double lx[5] = {10.0, 50.0, 90.0, 130.0, 170.0};
    double ly[5];
    for (int i = 0; i < 5; i++) ly[i] = 0.5 * lx[i] + 3.0;
    EXPECT_LT(calibLineResidual(lx, ly, 5, plain), 1e-12);

    // A straight line seen through a lens: straight again with the lens's
    // factors, bent without them.
    const double lens[4] = {300.0, 200.0, 40.0, 1.0};
    double ox[7], oy[7];
    for (int i = 0; i < 7; i++)
        idealToObserved(lens, 40.0 + 90.0 * i, 60.0 + 10.0 * i, &ox[i], &oy[i]);
    EXPECT_LT(calibLineResidual(ox, oy, 7, lens), 1e-6);
    EXPECT_GT(calibLineResidual(ox, oy, 7, plain), 1.0);
}

TEST(CalibLineResidualDeathTest, OnePointEndsTheProcess)
{
    const double x[1] = {1.0}, y[1] = {2.0}, f[4] = {0.0, 0.0, 0.0, 1.0};
    EXPECT_EXIT(calibLineResidual(x, y, 1, f), testing::ExitedWithCode(1), "");
}

// The 20 lines of a 6 x 4 frame, as dot indices: rows, columns, diagonals
// (column - row from -1 to 3), anti-diagonals (column + row from 2 to 6).
const std::vector<std::vector<int>> kLines6x4 = {{0, 1, 2, 3, 4, 5},
                                                 {6, 7, 8, 9, 10, 11},
                                                 {12, 13, 14, 15, 16, 17},
                                                 {18, 19, 20, 21, 22, 23},
                                                 {0, 6, 12, 18},
                                                 {1, 7, 13, 19},
                                                 {2, 8, 14, 20},
                                                 {3, 9, 15, 21},
                                                 {4, 10, 16, 22},
                                                 {5, 11, 17, 23},
                                                 {6, 13, 20},
                                                 {0, 7, 14, 21},
                                                 {1, 8, 15, 22},
                                                 {2, 9, 16, 23},
                                                 {3, 10, 17},
                                                 {2, 7, 12},
                                                 {3, 8, 13, 18},
                                                 {4, 9, 14, 19},
                                                 {5, 10, 15, 20},
                                                 {11, 16, 21}};

TEST(CalibDistError, SixByFourFrameHasTwentyLinesOf84Points)
{
    CalibViews v = randomFrame(6, 4, 3);
    const double factor[4] = {310.0, 250.0, 20.0, 1.0};
    double expected = 0.0;
    int points = 0;
    for (const std::vector<int> &line : kLines6x4) {
        std::vector<double> x, y;
        for (int i : line) {
            x.push_back(v.points[0][i].x);
            y.push_back(v.points[0][i].y);
        }
        expected += calibLineResidual(x.data(), y.data(), (int)line.size(), factor);
        points += (int)line.size();
    }
    EXPECT_EQ(points, 84);
    EXPECT_DOUBLE_EQ(calibDistErrorSum(v.set(), factor), expected);
    EXPECT_DOUBLE_EQ(calibDistError(v.set(), factor), std::sqrt(expected / 84));
}

// Any grid of at least 3 x 3: its rows, columns and the diagonals of at
// least three dots, enumerated here and scored one by one, against the
// score of two random frames. Grids whose columns and rows add up to 12 or
// more have more lines than twice that sum.
TEST(CalibDistError, EveryGridScoresItsRowsColumnsAndDiagonals)
{
    struct Case {
        int cols, rows, lines, points;
    } cases[] = {{6, 4, 20, 84},  {4, 6, 20, 84},  {3, 3, 8, 24},  {5, 5, 20, 88},
                 {7, 5, 26, 128}, {8, 4, 26, 116}, {8, 8, 38, 244}};
    const double factor[4] = {320.0, 240.0, 5.0, 1.0};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
        CalibViews v = randomFrame(c.cols, c.rows, 11);
        v.points.push_back(randomFrame(c.cols, c.rows, 12).points[0]);
        // Rows, then the dots (r, col0 + r * dc) for r from 0: the columns,
        // and the diagonals of both directions that hold three dots or more.
        std::vector<std::vector<int>> lines;
        for (int r = 0; r < c.rows; r++) {
            lines.emplace_back();
            for (int col = 0; col < c.cols; col++) lines.back().push_back(r * c.cols + col);
        }
        auto walk = [&](int col0, int dc, size_t least) {
            std::vector<int> dots;
            for (int r = 0; r < c.rows; r++) {
                const int col = col0 + r * dc;
                if (col >= 0 && col < c.cols) dots.push_back(r * c.cols + col);
            }
            if (dots.size() >= least) lines.push_back(dots);
        };
        for (int col = 0; col < c.cols; col++) walk(col, 0, 1);
        for (int d = -c.rows; d < c.cols; d++) walk(d, 1, 3);
        for (int t = 0; t < c.cols + c.rows; t++) walk(t, -1, 3);
        int points = 0;
        double expected = 0.0;
        for (const auto &frame : v.points)
            for (const std::vector<int> &dots : lines) {
                std::vector<double> x, y;
                for (int i : dots) {
                    x.push_back(frame[i].x);
                    y.push_back(frame[i].y);
                }
                expected += calibLineResidual(x.data(), y.data(), (int)dots.size(), factor);
                points += (int)dots.size();
            }
        EXPECT_EQ((int)lines.size(), c.lines);
        EXPECT_EQ(points, 2 * c.points);
        const double sum = calibDistErrorSum(v.set(), factor);
        EXPECT_NEAR(sum, expected, 1e-9 * expected);
        EXPECT_NEAR(calibDistError(v.set(), factor), std::sqrt(sum / points), 1e-12);
    }
}

TEST(CalibDistErrorDeathTest, LineOfOneDotEndsTheProcess)
{
    CalibViews v = randomFrame(6, 1, 5); // columns of a single dot
    const double factor[4] = {320.0, 240.0, 0.0, 1.0};
    EXPECT_EXIT(calibDistError(v.set(), factor), testing::ExitedWithCode(1), "");
}

TEST(CalibDistFactorFit, FindsTheRadialFactorAtTheCentre)
{
    // Exact dot centres: the fit lands on the true factor (a point of its
    // 0.1 grid); the variant without negative factors stops at 0. Beyond
    // the reach of the stages (coarse -100 to 190, then 10 and 1.0 either
    // side) it stops at their last step: 201 for a lens of 205, -111 for one
    // of -115.
    struct Case {
        double f, fit, nonneg;
    } cases[] = {{0.0, 0.0, 0.0},     {12.3, 12.3, 12.3},    {37.0, 37.0, 37.0},
                 {-25.0, -25.0, 0.0}, {205.0, 201.0, 201.0}, {-115.0, -111.0, 0.0}};
    for (const Case &c : cases) {
        MVParam cam = lensCamera(330.0, 230.0, c.f, 0.98);
        CalibViews v = exactViews(cam, tiltedBoardViews(3));
        double factor[4] = {330.0, 230.0, 99.0, 1.0};
        const double err = calibDistFactorFit(v.set(), factor);
        EXPECT_NEAR(factor[2], c.fit, 1e-9) << c.f;
        EXPECT_EQ(factor[0], 330.0);
        EXPECT_EQ(factor[3], 1.0);
        EXPECT_EQ(err, calibDistError(v.set(), factor));
        if (c.fit == c.f) { EXPECT_LT(err, 1e-3); }

        double nn[4] = {330.0, 230.0, 99.0, 1.0};
        const double sum = calibDistFactorFitNonNeg(v.set(), nn);
        EXPECT_NEAR(nn[2], c.nonneg, 1e-9) << c.f;
        EXPECT_EQ(sum, calibDistErrorSum(v.set(), nn));
    }
}

// Every dot on the row y = 240 of a 641 x 481 image: with the centre on
// that row the lines stay exactly straight for every factor, so the start
// (320, 240) with f = 0 ties with every later candidate on that row and
// must win. A rule that let an equal error replace the best would move on.
TEST(CalibDistSearch, FirstOfEqualCandidatesWins)
{
    CalibViews v;
    v.points.emplace_back();
    for (int i = 0; i < 24; i++) v.points[0].push_back(MVCalibPoint{100.0 + 17.0 * i, 240.0});
    for (MVCalibDistVariant variant : {MV_CALIB_DIST_DOTGRID, MV_CALIB_DIST_NONNEG_SUM}) {
        double factor[4] = {320.0, 240.0, 50.0, 1.0};
        EXPECT_EQ(calibDistFactorFit(v.set(), factor), 0.0);
        EXPECT_EQ(factor[2], 0.0);

        double dist[4];
        testing::internal::CaptureStdout();
        calibDistSearch(v.set(), 641, 481, dist, variant);
        const std::vector<std::string> out = splitLines(testing::internal::GetCapturedStdout());
        EXPECT_EQ(dist[0], 320.0);
        EXPECT_EQ(dist[1], 240.0);
        EXPECT_EQ(dist[2], 0.0);
        ASSERT_EQ(out.size(), 47u);
        for (int i = 0; i < 43; i++) EXPECT_EQ(out[i], "[320.0, 240.0,   0.0] 0.000000") << i;
    }
}

TEST(CalibSizeFactor, ScaleFromTheEdgeMidpoints)
{
    // The expected scale from the test renderer's own inverse of the lens.
    auto expected = [](const double f[4], int xsize, int ysize) {
        const double px[4] = {0.0, (double)xsize, f[0], f[0]};
        const double py[4] = {f[1], f[1], 0.0, (double)ysize};
        double s = 100.0;
        for (int k = 0; k < 4; k++) {
            double ix, iy;
            observedToIdeal(f, px[k], py[k], &ix, &iy);
            const double olen = k == 0   ? f[0]
                                : k == 1 ? xsize - f[0]
                                : k == 2 ? f[1]
                                         : ysize - f[1];
            const double ilen = k == 0   ? f[0] - ix
                                : k == 1 ? ix - f[0]
                                : k == 2 ? f[1] - iy
                                         : iy - f[1];
            if (ilen > 0.0 && ilen / olen < s) s = ilen / olen;
        }
        return s;
    };
    struct Case {
        double f[4];
        int xsize, ysize;
        double s; // 0: from `expected`
        const char *first_line;
    } cases[] = {
        {{320.0, 240.0, 0.0, 1.0}, 640, 480, 1.0, "Olen = 320.000000, Ilen = 320.000000"},
        {{316.0, 245.0, 12.0, 1.0}, 640, 480, 0.0, nullptr},  // barrel: above 1
        {{320.0, 240.0, -40.0, 1.0}, 640, 480, 0.0, nullptr}, // pincushion: below 1
        {{-50.0, 240.0, 0.0, 1.0}, 640, 480, 1.0, "Olen = -50.000000, Ilen = -50.000000"},
        {{0.0, 0.0, 0.0, 1.0}, 0, 0, 100.0, "Olen = 0.000000, Ilen = 0.000000"},
        // An infinite scale brings every midpoint onto the centre: an
        // undistorted distance of exactly 0 is not positive.
        {{320.0, 240.0, 0.0, INFINITY}, 640, 480, 100.0, "Olen = 320.000000, Ilen = 0.000000"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        const double s = calibSizeFactor(c.f, c.xsize, c.ysize);
        const std::vector<std::string> out = splitLines(testing::internal::GetCapturedStdout());
        EXPECT_NEAR(s, c.s != 0.0 ? c.s : expected(c.f, c.xsize, c.ysize), 1e-9) << c.f[2];
        ASSERT_EQ(out.size(), 4u);
        if (c.first_line) { EXPECT_EQ(out[0], c.first_line); }
        for (const std::string &line : out) EXPECT_EQ(line.rfind("Olen = ", 0), 0u) << line;
    }
    testing::internal::CaptureStdout();
    EXPECT_GT(calibSizeFactor(cases[1].f, 640, 480), 1.0);
    EXPECT_LT(calibSizeFactor(cases[2].f, 640, 480), 1.0);
    testing::internal::GetCapturedStdout();
}

// The search on dot centres of boards rendered through cameras with known
// lens distortion (and on the exact centres): the bounds are those measured
// on these views, with some room.
TEST(CalibDistSearch, FindsTheLensOfRenderedBoards)
{
    struct Case {
        double x0, y0, f, s;
        int views;
        bool rendered;
        double centre_tol, f_tol;
    } cases[] = {
        {316.0, 245.0, 12.0, 0.99, 20, true, 3.0, 0.8},
        {300.0, 255.0, 40.0, 1.0, 20, true, 3.0, 0.8},
        {330.0, 230.0, -20.0, 1.0, 12, true, 3.0, 0.8},
        {316.0, 245.0, 12.0, 0.99, 1, false, 0.0, 0.0},
        {316.0, 245.0, 12.0, 0.99, 5, false, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        MVParam cam = lensCamera(c.x0, c.y0, c.f, c.s);
        CalibViews v = c.rendered ? renderedViews(cam, tiltedBoardViews(c.views))
                                  : exactViews(cam, tiltedBoardViews(c.views));
        double dist[4];
        testing::internal::CaptureStdout();
        calibDistSearch(v.set(), 640, 480, dist, MV_CALIB_DIST_DOTGRID);
        const std::vector<std::string> out = splitLines(testing::internal::GetCapturedStdout());
        SCOPED_TRACE(testing::Message() << c.views << " views, f " << c.f);
        EXPECT_NEAR(dist[0], c.x0, c.centre_tol + 1e-9);
        EXPECT_NEAR(dist[1], c.y0, c.centre_tol + 1e-9);
        EXPECT_NEAR(dist[2], c.f, c.f_tol + 1e-9);
        // The scale is the border rule's (the lens's own scale is not
        // observable from straightness): that of the found factors, close
        // to that of the true ones.
        testing::internal::CaptureStdout();
        const double found[4] = {dist[0], dist[1], dist[2], 1.0};
        const double truth[4] = {c.x0, c.y0, c.f, 1.0};
        EXPECT_EQ(dist[3], calibSizeFactor(found, 640, 480));
        EXPECT_NEAR(dist[3], calibSizeFactor(truth, 640, 480), c.rendered ? 0.003 : 0.0);
        testing::internal::GetCapturedStdout();

        // 43 progress lines, the last with the result, then the scale's four.
        ASSERT_EQ(out.size(), 47u);
        char last[80];
        std::snprintf(last, sizeof last, "[%5.1f, %5.1f, %5.1f] ", dist[0], dist[1], dist[2]);
        EXPECT_EQ(out[42].rfind(last, 0), 0u) << out[42];
        for (int i = 0; i < 43; i++) EXPECT_EQ(out[i][0], '[') << out[i];
        for (int i = 43; i < 47; i++) EXPECT_EQ(out[i].rfind("Olen = ", 0), 0u) << out[i];
    }
}

TEST(CalibDistSearch, VariantWithoutNegativeFactors)
{
    // A pincushion lens: the dot-grid variant finds its negative factor, the
    // distortion-only variant the best factor of at least 0.
    MVParam cam = lensCamera(320.0, 240.0, -25.0, 1.0);
    CalibViews v = exactViews(cam, tiltedBoardViews(2));
    double dist[4], nn[4];
    testing::internal::CaptureStdout();
    calibDistSearch(v.set(), 640, 480, dist, MV_CALIB_DIST_DOTGRID);
    calibDistSearch(v.set(), 640, 480, nn, MV_CALIB_DIST_NONNEG_SUM);
    const std::vector<std::string> out = splitLines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(out.size(), 94u);
    EXPECT_NEAR(dist[2], -25.0, 1e-9);
    EXPECT_GE(nn[2], 0.0);
    EXPECT_LT(nn[2], 1.0);
}

} // namespace
