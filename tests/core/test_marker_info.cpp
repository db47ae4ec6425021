// Edge lines and marker info: line fits on hand-made border chains.
#include <MV/mv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core_state.h"
#include "frame_render.h"
#include "marker_info_internal.h"

namespace {

// A border chain along the straight edges between the given corners, walked
// in the given order and closed by a repeat of the first point; each edge is
// sampled at `steps` points (rounded to whole pixels), corners included.
struct Chain {
    std::vector<int> x, y;
    int vertex[5];
};

Chain make_chain(const double corners[4][2], int steps)
{
    Chain c;
    for (int k = 0; k < 4; k++) {
        c.vertex[k] = (int)c.x.size();
        const double *a = corners[k];
        const double *b = corners[(k + 1) % 4];
        for (int i = 0; i < steps; i++) {
            double t = (double)i / steps;
            c.x.push_back((int)std::lround(a[0] + (b[0] - a[0]) * t));
            c.y.push_back((int)std::lround(a[1] + (b[1] - a[1]) * t));
        }
    }
    c.x.push_back(c.x[0]);
    c.y.push_back(c.y[0]);
    c.vertex[4] = (int)c.x.size() - 1;
    return c;
}

const double kSquare[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
const double kIdentity[4] = {0.0, 0.0, 0.0, 1.0};

double line_residual(const double l[3], double x, double y)
{
    return l[0] * x + l[1] * y + l[2];
}

TEST(GetLineFit, AxisSquareGivesExactUnitLinesAndCorners)
{
    Chain c = make_chain(kSquare, 100);
    double line[4][3], v[4][2];
    ASSERT_EQ(0,
              mvGetLineFit(c.x.data(), c.y.data(), (int)c.x.size(), c.vertex, line, v, kIdentity));
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(1.0, std::hypot(line[k][0], line[k][1]), 1e-12) << k;
        // Both corners of edge k lie on line k.
        EXPECT_NEAR(0.0, line_residual(line[k], kSquare[k][0], kSquare[k][1]), 1e-9) << k;
        EXPECT_NEAR(0.0, line_residual(line[k], kSquare[(k + 1) % 4][0], kSquare[(k + 1) % 4][1]),
                    1e-9);
        EXPECT_NEAR(kSquare[k][0], v[k][0], 1e-9) << k;
        EXPECT_NEAR(kSquare[k][1], v[k][1], 1e-9) << k;
    }
}

// Edge 0 runs from index 0 to 100: t = 5.55, so points 5 to 94 are fitted.
// A point pushed off the line changes the fit exactly when it is one of those.
TEST(GetLineFit, TrimsFivePercentAtEachEnd)
{
    struct Case {
        int moved;
        bool changes_line;
    } cases[] = {{1, false}, {4, false},  {5, true},  {50, true},
                 {94, true}, {95, false}, {99, false}};
    for (const Case &cs : cases) {
        Chain c = make_chain(kSquare, 100);
        c.y[cs.moved] += 4;
        double line[4][3], v[4][2];
        ASSERT_EQ(0, mvGetLineFit(c.x.data(), c.y.data(), (int)c.x.size(), c.vertex, line, v,
                                  kIdentity));
        double off =
            std::fabs(line_residual(line[0], 150.0, 100.0)) +
            std::fabs(line_residual(line[0], 110.0, 100.0) - line_residual(line[0], 190.0, 100.0));
        if (cs.changes_line) {
            EXPECT_GT(off, 1e-3) << "point " << cs.moved;
        } else {
            EXPECT_LT(off, 1e-9) << "point " << cs.moved;
        }
    }
}

// Corners come from intersecting the lines, not from border points, so a
// corner cut off the chain is still found where its edges meet.
TEST(GetLineFit, CornerIsIntersectionNotBorderPoint)
{
    Chain c = make_chain(kSquare, 100);
    // Round off corner 2 (index 200) by pulling the points around it inwards.
    for (int i = 197; i <= 203; i++) {
        c.x[i] = std::min(c.x[i], 197);
        c.y[i] = std::min(c.y[i], 197);
    }
    double line[4][3], v[4][2];
    ASSERT_EQ(0,
              mvGetLineFit(c.x.data(), c.y.data(), (int)c.x.size(), c.vertex, line, v, kIdentity));
    EXPECT_NEAR(200.0, v[2][0], 1e-9);
    EXPECT_NEAR(200.0, v[2][1], 1e-9);
}

TEST(GetLineFit, UsesTheDistortionFactorsGiven)
{
    // With f = 0 the mapping is linear: ideal = (observed - c) / s + c, so the
    // corners come out exactly at the mapped corners.
    const double halving[4] = {150.0, 120.0, 0.0, 2.0};
    Chain c = make_chain(kSquare, 100);
    double line[4][3], v[4][2];
    ASSERT_EQ(0, mvGetLineFit(c.x.data(), c.y.data(), (int)c.x.size(), c.vertex, line, v, halving));
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR((kSquare[k][0] - 150.0) / 2.0 + 150.0, v[k][0], 1e-9) << k;
        EXPECT_NEAR((kSquare[k][1] - 120.0) / 2.0 + 120.0, v[k][1], 1e-9) << k;
    }

    // Strong barrel distortion: observed edges are curved; fitted in ideal
    // coordinates they are straight again and meet at the true corners.
    const double barrel[4] = {320.0, 240.0, 60.0, 1.0};
    const double ideal[4][2] = {{120, 60}, {540, 80}, {520, 430}, {110, 410}};
    Chain d;
    for (int k = 0; k < 4; k++) {
        d.vertex[k] = (int)d.x.size();
        for (int i = 0; i < 400; i++) {
            double t = i / 400.0, ox, oy;
            mvtest::idealToObserved(barrel, ideal[k][0] + (ideal[(k + 1) % 4][0] - ideal[k][0]) * t,
                                    ideal[k][1] + (ideal[(k + 1) % 4][1] - ideal[k][1]) * t, &ox,
                                    &oy);
            d.x.push_back((int)std::lround(ox));
            d.y.push_back((int)std::lround(oy));
        }
    }
    d.x.push_back(d.x[0]);
    d.y.push_back(d.y[0]);
    d.vertex[4] = (int)d.x.size() - 1;
    ASSERT_EQ(0, mvGetLineFit(d.x.data(), d.y.data(), (int)d.x.size(), d.vertex, line, v, barrel));
    double plain_line[4][3], plain_v[4][2];
    ASSERT_EQ(0, mvGetLineFit(d.x.data(), d.y.data(), (int)d.x.size(), d.vertex, plain_line,
                              plain_v, kIdentity));
    for (int k = 0; k < 4; k++) {
        EXPECT_LT(std::hypot(v[k][0] - ideal[k][0], v[k][1] - ideal[k][1]), 0.5) << k;
        // Without the distortion model the corners are far off.
        EXPECT_GT(std::hypot(plain_v[k][0] - ideal[k][0], plain_v[k][1] - ideal[k][1]), 2.0) << k;
    }
}

TEST(GetLineFit, ShortEdgesAndParallelNeighbours)
{
    // Edge 0 made of `n` border points from (100, 100) to the right, then the
    // rest of a square.
    auto chain_with_short_edge = [](int n) {
        Chain c;
        for (int i = 0; i < n - 1; i++) {
            c.x.push_back(100 + i);
            c.y.push_back(100);
        }
        int right = 100 + n - 1;
        const double corners[4][2] = {{(double)right, 100},
                                      {(double)right, 200},
                                      {100, 200},
                                      {100, 100}};
        c.vertex[0] = 0;
        for (int k = 0; k < 3; k++) {
            c.vertex[k + 1] = (int)c.x.size();
            for (int i = 0; i < 100; i++) {
                double t = i / 100.0;
                c.x.push_back(
                    (int)std::lround(corners[k][0] + (corners[k + 1][0] - corners[k][0]) * t));
                c.y.push_back(
                    (int)std::lround(corners[k][1] + (corners[k + 1][1] - corners[k][1]) * t));
            }
        }
        c.x.push_back(100);
        c.y.push_back(100);
        c.vertex[4] = (int)c.x.size() - 1;
        return c;
    };
    double line[4][3], v[4][2];
    Chain two = chain_with_short_edge(2); // one point left after trimming
    EXPECT_EQ(-1, mvGetLineFit(two.x.data(), two.y.data(), 0, two.vertex, line, v, kIdentity));
    Chain three = chain_with_short_edge(3); // two points left: fitted
    ASSERT_EQ(0, mvGetLineFit(three.x.data(), three.y.data(), 0, three.vertex, line, v, kIdentity));
    EXPECT_NEAR(100.0, v[0][0], 1e-9);
    EXPECT_NEAR(100.0, v[0][1], 1e-9);
    EXPECT_NEAR(102.0, v[1][0], 1e-9);

    // Edges 0 and 1 on one straight run: their lines are parallel.
    Chain p = make_chain(kSquare, 100);
    for (int i = 100; i <= 200; i++) {
        p.x[i] = 200 + (i - 100);
        p.y[i] = 100;
    }
    EXPECT_EQ(-1, mvGetLineFit(p.x.data(), p.y.data(), 0, p.vertex, line, v, kIdentity));
}

TEST(GetLine, InstalledCameraAndStereoSides)
{
    Chain c = make_chain(kSquare, 100);
    mvtest::CoreStateGuard state;
    const double mono[4] = {0.0, 0.0, 0.0, 2.0};
    const double left[4] = {0.0, 0.0, 0.0, 4.0};
    const double right[4] = {0.0, 0.0, 0.0, 0.5};
    for (int i = 0; i < 4; i++) {
        mvParam.dist_factor[i] = mono[i];
        mvsParam.dist_factorL[i] = left[i];
        mvsParam.dist_factorR[i] = right[i];
    }
    struct Case {
        int side; // -1: mono
        double scale;
    } cases[] = {{-1, 2.0}, {1, 4.0}, {7, 4.0}, {0, 0.5}};
    for (const Case &cs : cases) {
        double line[4][3], v[4][2];
        int r = cs.side < 0 ? mvGetLine(c.x.data(), c.y.data(), 0, c.vertex, line, v)
                            : mvsGetLine(c.x.data(), c.y.data(), 0, c.vertex, line, v, cs.side);
        ASSERT_EQ(0, r);
        EXPECT_NEAR(kSquare[1][0] / cs.scale, v[1][0], 1e-9) << cs.side;
        EXPECT_NEAR(kSquare[1][1] / cs.scale, v[1][1], 1e-9) << cs.side;
    }
}

// Candidates: copies of one chain, moved by (dx, 0), the second one spoilt.
std::unique_ptr<MVMarkerInfo2[]> make_candidates(int n, int spoilt)
{
    std::unique_ptr<MVMarkerInfo2[]> cands(new MVMarkerInfo2[n]);
    Chain c = make_chain(kSquare, 100);
    for (int i = 0; i < n; i++) {
        MVMarkerInfo2 &m = cands[i];
        m.area = 10000 + i;
        m.pos[0] = 150.0 + i;
        m.pos[1] = 150.5;
        m.contour_len = (int)c.x.size();
        for (int p = 0; p < m.contour_len; p++) {
            m.contour_x[p] = c.x[p] + i;
            m.contour_y[p] = c.y[p];
        }
        for (int k = 0; k < 5; k++) m.vertex[k] = c.vertex[k];
        if (i == spoilt) m.vertex[1] = m.vertex[0] + 1; // a one-point edge
    }
    return cands;
}

TEST(GetMarkerInfo, DropsUnfittableCandidatesAndKeepsOrder)
{
    mvtest::CoreStateGuard state;
    for (int i = 0; i < 4; i++) mvParam.dist_factor[i] = kIdentity[i];
    auto cands = make_candidates(3, 1);
    int num = 3;
    MVMarkerInfo *info = mvGetMarkerInfo(nullptr, cands.get(), &num);
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2, num);
    EXPECT_EQ(10000, info[0].area);
    EXPECT_EQ(10002, info[1].area);
    EXPECT_EQ(152.0, info[1].pos[0]);
    EXPECT_EQ(150.5, info[1].pos[1]);
    EXPECT_NEAR(202.0, info[1].vertex[1][0], 1e-9);
    EXPECT_NEAR(100.0, info[1].vertex[1][1], 1e-9);
}

TEST(GetMarkerInfo, NeverWritesPastItsArray)
{
    mvtest::CoreStateGuard state;
    for (int i = 0; i < 4; i++) mvParam.dist_factor[i] = kIdentity[i];
    auto cands = make_candidates(MV_MAX_MARKERS + 3, -1);
    int num = MV_MAX_MARKERS + 3;
    MVMarkerInfo *info = mvGetMarkerInfo(nullptr, cands.get(), &num);
    EXPECT_EQ(MV_MAX_MARKERS, num);
    EXPECT_EQ(10000 + MV_MAX_MARKERS - 1, info[MV_MAX_MARKERS - 1].area);
}

TEST(GetMarkerInfo, StereoLeftSharesTheArrayRightHasItsOwn)
{
    mvtest::CoreStateGuard state;
    for (int i = 0; i < 4; i++) {
        mvParam.dist_factor[i] = kIdentity[i];
        mvsParam.dist_factorL[i] = kIdentity[i];
        mvsParam.dist_factorR[i] = kIdentity[i];
    }
    auto cands = make_candidates(3, -1);
    int num = 1;
    MVMarkerInfo *mono = mvGetMarkerInfo(nullptr, cands.get(), &num);
    ASSERT_EQ(1, num);
    ASSERT_EQ(10000, mono[0].area);

    num = 1;
    MVMarkerInfo *right = mvsGetMarkerInfo(nullptr, cands.get() + 2, &num, 0);
    EXPECT_NE(mono, right);
    EXPECT_EQ(10002, right[0].area);
    EXPECT_EQ(10000, mono[0].area);

    num = 1;
    MVMarkerInfo *left = mvsGetMarkerInfo(nullptr, cands.get() + 1, &num, 1);
    EXPECT_EQ(mono, left);
    EXPECT_EQ(10001, mono[0].area);
    EXPECT_EQ(10002, right[0].area);
}

} // namespace

// ---- Corners of rendered markers ----

namespace {

using namespace mvtest;

struct CornerError {
    double mean = 0.0, worst = 0.0;             // against the true corners
    double inset_mean = 0.0, inset_worst = 0.0; // against the inset corners (below)
    int markers = 0;
};

const int kThresh = 100;
const int kBackground = 230;

// The border chain runs through the centres of the outermost dark pixels. A
// pixel on the edge is dark when the marker covers at least c = 1 - thresh /
// background of it, and averaged over the edge's sub-pixel positions the
// outermost dark centre lies c pixels inside the edge. The inset corners are
// those of the true edges moved inwards by that amount.
void inset_corners(const Point2 in[4], double inset, Point2 out[4])
{
    double cx = 0.0, cy = 0.0;
    for (int k = 0; k < 4; k++) {
        cx += in[k].x / 4.0;
        cy += in[k].y / 4.0;
    }
    double l[4][3];
    for (int k = 0; k < 4; k++) {
        const Point2 &a = in[k], &b = in[(k + 1) % 4];
        double nx = b.y - a.y, ny = a.x - b.x, len = std::hypot(nx, ny);
        nx /= len;
        ny /= len;
        double c = -(nx * a.x + ny * a.y);
        if (nx * cx + ny * cy + c < 0) {
            nx = -nx;
            ny = -ny;
            c = -c;
        }
        l[k][0] = nx;
        l[k][1] = ny;
        l[k][2] = c - inset;
    }
    for (int k = 0; k < 4; k++) {
        const double *p = l[(k + 3) % 4], *q = l[k];
        double d = p[0] * q[1] - q[0] * p[1];
        out[k].x = (p[1] * q[2] - q[1] * p[2]) / d;
        out[k].y = (q[0] * p[2] - p[0] * q[2]) / d;
    }
}

// Renders one marker per pose, detects its candidate and compares the fitted
// corners with the true ideal corners (of the best cyclic corner order).
CornerError measure_corner_error(const MVParam &cam)
{
    mvtest::CoreStateGuard state;
    MVParam install = cam;
    mvInitCparam(&install);
    const double poses[][6] = {
        {0, 0, 0, 0, 0, 500},           {0, 0, 17, 30, -20, 450},     {25, 0, 5, -60, 40, 600},
        {0, -30, 60, 80, 10, 420},      {35, 20, 120, -20, -60, 520}, {-20, 25, 200, 120, 80, 700},
        {10, -15, 290, -140, -90, 480},
    };
    const Picture pic = randomBlockPicture(7);
    const double inset = 1.0 - (double)kThresh / kBackground;
    CornerError err;
    double sum = 0.0, inset_sum = 0.0;
    int count = 0;
    for (const auto &p : poses) {
        Frame frame = makeFrame(cam.xsize, cam.ysize, gray(kBackground));
        double trans[3][4];
        facingPose(p[0], p[1], p[2], p[3], p[4], p[5], trans);
        MarkerLook look;
        look.picture = &pic;
        look.width = 80.0;
        MarkerCorners truth = renderMarker(frame, cam, trans, look);
        Point2 inner[4];
        inset_corners(truth.ideal, inset, inner);

        int label_num = 0, *area = nullptr, *clip = nullptr, *label_ref = nullptr;
        double *pos = nullptr;
        int16_t *limage =
            mvLabeling(frame.data(), kThresh, &label_num, &area, &pos, &clip, &label_ref);
        if (limage == nullptr) continue;
        int cand_num = 0;
        MVMarkerInfo2 *cands = mvDetectMarker2(limage, label_num, label_ref, area, pos, clip,
                                               100000, 70, 1.0, &cand_num);
        MVMarkerInfo *info = mvGetMarkerInfo(frame.data(), cands, &cand_num);
        if (cand_num != 1) continue;
        double best_sum = 1e30;
        int best_r = 0;
        for (int r = 0; r < 4; r++) {
            double s = 0.0;
            for (int k = 0; k < 4; k++) {
                const Point2 &t = truth.ideal[(k + r) % 4];
                s += std::hypot(info[0].vertex[k][0] - t.x, info[0].vertex[k][1] - t.y);
            }
            if (s < best_sum) {
                best_sum = s;
                best_r = r;
            }
        }
        for (int k = 0; k < 4; k++) {
            const Point2 &t = truth.ideal[(k + best_r) % 4], &i = inner[(k + best_r) % 4];
            double e = std::hypot(info[0].vertex[k][0] - t.x, info[0].vertex[k][1] - t.y);
            double ei = std::hypot(info[0].vertex[k][0] - i.x, info[0].vertex[k][1] - i.y);
            sum += e;
            inset_sum += ei;
            err.worst = std::max(err.worst, e);
            err.inset_worst = std::max(err.inset_worst, ei);
            count++;
        }
        err.markers++;
    }
    err.mean = count ? sum / count : 0.0;
    err.inset_mean = count ? inset_sum / count : 0.0;
    return err;
}

TEST(GetMarkerInfo, RenderedCornersLieWithinAFractionOfAPixel)
{
    MVParam distorted = standardTestCamera();
    MVParam plain = distorted;
    plain.dist_factor[2] = 0.0;
    plain.dist_factor[3] = 1.0;
    MVParam strong = distorted;
    strong.dist_factor[2] = 40.0;
    struct Case {
        const char *name;
        MVParam cam;
    } cases[] = {{"no distortion", plain},
                 {"distortion", distorted},
                 {"strong distortion", strong}};
    for (const Case &c : cases) {
        CornerError e = measure_corner_error(c.cam);
        std::printf("corner error, %s, %d markers: mean %.3f px, worst %.3f px; "
                    "from the inset corners: mean %.3f px, worst %.3f px\n",
                    c.name, e.markers, e.mean, e.worst, e.inset_mean, e.inset_worst);
        EXPECT_EQ(7, e.markers) << c.name;
        EXPECT_LT(e.worst, 1.0) << c.name;
        // What is left once the inward shift of the border chain is accounted for.
        EXPECT_LT(e.inset_mean, 0.2) << c.name;
        EXPECT_LT(e.inset_worst, 0.6) << c.name;
    }
}

} // namespace
