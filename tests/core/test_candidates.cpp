// Candidate squares: border tracing, corner search, filters and duplicates.
#include <MV/mv.h>

#include "core_state.h"
#include "candidates_internal.h"
#include "frame_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace mvtest;

namespace {

class Candidates : public ::testing::Test {
protected:
    void SetUp() override { mvImageProcMode = 0; }
    // Labels the frame, then runs the candidate search with the given limits.
    std::vector<MVMarkerInfo2 *> detect(Frame &f, int thresh = 100, int area_max = 100000,
                                        int area_min = 70)
    {
        mvImXsize = f.width;
        mvImYsize = f.height;
        int num = 0, *area = nullptr, *clip = nullptr, *ref = nullptr;
        double *pos = nullptr;
        limage_ = mvLabeling(f.data(), thresh, &num, &area, &pos, &clip, &ref);
        EXPECT_NE(limage_, nullptr);
        label_num_ = num;
        area_ = area;
        clip_ = clip;
        ref_ = ref;
        int count = -1;
        MVMarkerInfo2 *arr =
            mvDetectMarker2(limage_, num, ref, area, pos, clip, area_max, area_min, 1.0, &count);
        EXPECT_NE(arr, nullptr);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, MV_MAX_MARKERS);
        std::vector<MVMarkerInfo2 *> out;
        for (int i = 0; i < count; i++) out.push_back(&arr[i]);
        return out;
    }
    int16_t *limage_ = nullptr;
    int label_num_ = 0;
    int *area_ = nullptr, *clip_ = nullptr, *ref_ = nullptr;

private:
    CoreStateGuard state_;
};

double shoelace(const MVMarkerInfo2 &m)
{
    double s = 0;
    for (int k = 0; k + 1 < m.contour_len; k++)
        s += static_cast<double>(m.contour_x[k]) * m.contour_y[k + 1] -
             static_cast<double>(m.contour_x[k + 1]) * m.contour_y[k];
    return s;
}

// The border is a closed chain of 8-neighbours, walked clockwise on the screen.
void expectClosedClockwiseChain(const MVMarkerInfo2 &m)
{
    ASSERT_GE(m.contour_len, 5);
    ASSERT_LE(m.contour_len, MV_MAX_CONTOUR - 1);
    EXPECT_EQ(m.contour_x[0], m.contour_x[m.contour_len - 1]);
    EXPECT_EQ(m.contour_y[0], m.contour_y[m.contour_len - 1]);
    const int step = mvImageProcMode == 1 ? 2 : 1;
    for (int k = 0; k + 1 < m.contour_len; k++) {
        const int dx = std::abs(m.contour_x[k + 1] - m.contour_x[k]);
        const int dy = std::abs(m.contour_y[k + 1] - m.contour_y[k]);
        ASSERT_TRUE(dx <= step && dy <= step && dx + dy > 0) << k;
    }
    EXPECT_GT(shoelace(m), 0.0); // y grows downwards: positive means clockwise on screen
    EXPECT_EQ(m.vertex[0], 0);
    EXPECT_EQ(m.vertex[4], m.contour_len - 1);
    for (int k = 0; k < 4; k++) EXPECT_LT(m.vertex[k], m.vertex[k + 1]);
}

Point2 vertexPoint(const MVMarkerInfo2 &m, int k)
{
    return Point2{static_cast<double>(m.contour_x[m.vertex[k]]),
                  static_cast<double>(m.contour_y[m.vertex[k]])};
}

// The border cells at vertex[0..3] are want[0..3].
void expectCornerCells(const MVMarkerInfo2 &m, const int want[4][2])
{
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(m.contour_x[m.vertex[k]], want[k][0]) << k;
        EXPECT_EQ(m.contour_y[m.vertex[k]], want[k][1]) << k;
    }
}

} // namespace

TEST_F(Candidates, AxisAlignedSquare)
{
    Frame f = makeFrame(640, 480, kWhite);
    fillRect(f, 100, 80, 159, 139, kBlack);
    auto c = detect(f);
    ASSERT_EQ(c.size(), 1u);
    const MVMarkerInfo2 &m = *c[0];
    EXPECT_EQ(m.area, 3600);
    EXPECT_DOUBLE_EQ(m.pos[0], 129.5);
    EXPECT_DOUBLE_EQ(m.pos[1], 109.5);
    expectClosedClockwiseChain(m);
    EXPECT_EQ(m.contour_len, 4 * 59 + 1);
    // Point 0 is the cell farthest from the start (top-left): the bottom-right
    // corner; then clockwise: bottom-left, top-left (w), top-right.
    const int want[4][2] = {{159, 139}, {100, 139}, {100, 80}, {159, 80}};
    expectCornerCells(m, want);
    for (int k = 0; k + 1 < m.contour_len; k++) {
        const int x = m.contour_x[k], y = m.contour_y[k];
        EXPECT_TRUE(x == 100 || x == 159 || y == 80 || y == 139) << x << "," << y;
    }
}

TEST_F(Candidates, AreaLimits)
{
    struct Case {
        int mode, area_min, area_max;
        bool found;
    };
    // The square has 3600 cells at full resolution, 900 grid cells at half resolution.
    const Case cases[] = {
        {0, 3600, 3600, true}, {0, 3601, 100000, false}, {0, 70, 3599, false},
        {1, 3600, 3600, true}, {1, 3603, 100000, true},  {1, 3604, 100000, false},
        {1, 70, 3600, true},   {1, 70, 3599, false},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << cs.mode << " min " << cs.area_min << " max " << cs.area_max);
        mvImageProcMode = cs.mode;
        Frame f = makeFrame(640, 480, kWhite);
        fillRect(f, 100, 80, 159, 139, kBlack);
        auto c = detect(f, 100, cs.area_max, cs.area_min);
        ASSERT_EQ(c.size(), cs.found ? 1u : 0u);
        if (cs.found) { EXPECT_EQ(c[0]->area, 3600); }
    }
}

TEST_F(Candidates, RegionsTouchingTheScannedBorderAreNoCandidates)
{
    struct Case {
        int x0, y0, x1, y1;
        bool found;
    };
    const Case cases[] = {
        {1, 100, 40, 139, false},   {2, 100, 41, 139, true},     {0, 100, 40, 139, false},
        {100, 1, 139, 40, false},   {100, 2, 139, 41, true},     {600, 100, 638, 139, false},
        {599, 100, 637, 139, true}, {100, 440, 139, 478, false}, {100, 439, 139, 477, true},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.x0 << "," << cs.y0);
        Frame f = makeFrame(640, 480, kWhite);
        fillRect(f, cs.x0, cs.y0, cs.x1, cs.y1, kBlack);
        EXPECT_EQ(detect(f).size(), cs.found ? 1u : 0u);
    }
}

TEST_F(Candidates, CornerSearchShapes)
{
    struct Case {
        const char *name;
        std::vector<Point2> poly;
        bool found;
    };
    // Quadrilaterals whose farthest point from point 0 is an adjacent corner: the
    // two remaining corners fall into one half and need the re-split at its middle
    // (first variant: into the first half, second variant: into the second half).
    const Case cases[] = {
        {"square", {{200, 100}, {320, 110}, {310, 230}, {190, 220}}, true},
        {"triangle", {{100, 100}, {300, 120}, {180, 300}}, false},
        {"pentagon", regularPolygon({320, 240}, 100, 5, -90), false},
        {"hexagon", regularPolygon({320, 240}, 100, 6, 0), false},
        {"adjacent far corner, first half", {{250, 60}, {405, 100}, {250, 300}, {100, 100}}, true},
        {"adjacent far corner, second half", {{250, 60}, {400, 100}, {250, 300}, {95, 100}}, true},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        Frame f = makeFrame(640, 480, kWhite);
        fillPolygon(f, cs.poly, kBlack, 1);
        auto c = detect(f);
        ASSERT_EQ(label_num_, 1);
        ASSERT_EQ(c.size(), cs.found ? 1u : 0u);
        if (!cs.found) {
            // The border traces, but the corner search refuses it.
            MVMarkerInfo2 *m = new MVMarkerInfo2;
            ASSERT_EQ(mvGetContour(limage_, ref_, 1, clip_, m), 0);
            EXPECT_EQ(mvFindSquareCorners(area_[0], m, 1.0), -1);
            delete m;
            continue;
        }
        const MVMarkerInfo2 &m = *c[0];
        expectClosedClockwiseChain(m);
        // Every corner of the polygon is found (the flat top corner within a few cells).
        for (const Point2 &p : cs.poly) {
            double best = 1e9;
            for (int k = 0; k < 4; k++) {
                const Point2 v = vertexPoint(m, k);
                best = std::min(best, std::hypot(v.x - p.x, v.y - p.y));
            }
            EXPECT_LT(best, 4.0) << p.x << "," << p.y;
        }
    }
}

TEST_F(Candidates, AdjacentFarCornerTakesTheReSplit)
{
    // Which branch each variant of the test above takes, seen directly.
    struct Case {
        std::vector<Point2> poly;
        int w_vertex; // index in vertex[] that holds w
    };
    const Case cases[] = {{{{250, 60}, {405, 100}, {250, 300}, {100, 100}}, 3},
                          {{{250, 60}, {400, 100}, {250, 300}, {95, 100}}, 1}};
    for (const Case &cs : cases) {
        Frame f = makeFrame(640, 480, kWhite);
        fillPolygon(f, cs.poly, kBlack, 1);
        auto c = detect(f);
        ASSERT_EQ(c.size(), 1u);
        const MVMarkerInfo2 &m = *c[0];
        int w = 0, dmax = 0;
        for (int i = 1; i < m.contour_len - 1; i++) {
            const int dx = m.contour_x[i] - m.contour_x[0], dy = m.contour_y[i] - m.contour_y[0];
            if (dx * dx + dy * dy > dmax) {
                dmax = dx * dx + dy * dy;
                w = i;
            }
        }
        EXPECT_EQ(m.vertex[cs.w_vertex], w);
        // Point 0 is the bottom corner (farthest from the top one).
        EXPECT_NEAR(m.contour_y[0], 299, 1);
    }
}

TEST_F(Candidates, SplitRecursionLimit)
{
    // A stretch with exactly six corners succeeds and returns them in order.
    std::vector<int> x = {0, 10, 20, 30, 40, 50, 60, 70}, y = {0, 30, 0, 30, 0, 30, 0, 0};
    int splits[10], n = 0;
    ASSERT_EQ(mvSplitContourSegment(x.data(), y.data(), 0, 7, 4.0, splits, &n), 0);
    ASSERT_EQ(n, 6);
    for (int k = 0; k < 6; k++) EXPECT_EQ(splits[k], k + 1);
    x = {0, 10, 20, 30, 40, 50, 60, 70, 80};
    y = {0, 30, 0, 30, 0, 30, 0, 30, 0};
    n = 0;
    EXPECT_EQ(mvSplitContourSegment(x.data(), y.data(), 0, 8, 4.0, splits, &n), -1);
}

TEST_F(Candidates, NestedCandidatesLeaveTheLargest)
{
    Frame f = makeFrame(640, 480, kWhite);
    fillRect(f, 20, 20, 59, 59, kBlack); // A: first label
    // Three nested shapes around (300.5, 240.5): ring of 200, ring of 140, square of 80.
    fillRect(f, 201, 141, 400, 340, kBlack);
    fillRect(f, 221, 161, 380, 320, kWhite);
    fillRect(f, 231, 171, 370, 310, kBlack);
    fillRect(f, 251, 191, 350, 290, kWhite);
    fillRect(f, 261, 201, 340, 280, kBlack);
    fillRect(f, 560, 400, 599, 439, kBlack); // B: last label
    auto c = detect(f);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]->area, 1600);
    EXPECT_EQ(c[1]->area, 200 * 200 - 160 * 160);
    EXPECT_EQ(c[2]->area, 1600);
    EXPECT_DOUBLE_EQ(c[2]->pos[0], 579.5);

    // Equal areas: the later one stays (a ring of 3600 cells around a square of 3600).
    Frame g = makeFrame(640, 480, kWhite);
    fillRect(g, 251, 191, 350, 290, kBlack);
    fillRect(g, 261, 201, 340, 280, kWhite);
    fillRect(g, 271, 211, 330, 270, kBlack);
    c = detect(g);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->area, 3600);
    EXPECT_EQ(c[0]->contour_x[c[0]->vertex[2]], 271); // the inner square's top-left
}

TEST_F(Candidates, AtMostThirtyAndNoRefillAfterDuplicates)
{
    // 10 x 7 squares of 20 x 20; the first two of the top row are rings of 40
    // with a 12 x 12 square inside, so their inner squares are duplicates.
    Frame f = makeFrame(640, 480, kWhite);
    for (int r = 0; r < 7; r++)
        for (int col = 0; col < 10; col++) {
            const int x = 20 + 60 * col, y = 20 + 60 * r;
            if (r == 0 && col < 2) {
                fillRect(f, x, y, x + 39, y + 39, kBlack);
                fillRect(f, x + 6, y + 6, x + 33, y + 33, kWhite);
                fillRect(f, x + 14, y + 14, x + 25, y + 25, kBlack);
            } else {
                fillRect(f, x, y, x + 19, y + 19, kBlack);
            }
        }
    auto c = detect(f);
    // The first 30 candidates: 12 of the top band, 10 of the second, 8 of the third;
    // the two inner squares go and nothing refills their places.
    ASSERT_EQ(c.size(), 28u);
    EXPECT_EQ(c[0]->area, 1600 - 28 * 28);
    EXPECT_EQ(c[1]->area, 1600 - 28 * 28);
    EXPECT_EQ(c[27]->area, 400);
    EXPECT_DOUBLE_EQ(c[27]->pos[0], 20 + 60 * 7 + 9.5);
    EXPECT_DOUBLE_EQ(c[27]->pos[1], 20 + 60 * 2 + 9.5);
}

TEST_F(Candidates, HalfResolutionScalesBack)
{
    mvImageProcMode = 1;
    Frame f = makeFrame(640, 480, kWhite);
    fillRect(f, 200, 150, 299, 249, kBlack); // grid cells 100..149 x 75..124
    auto c = detect(f);
    ASSERT_EQ(c.size(), 1u);
    const MVMarkerInfo2 &m = *c[0];
    EXPECT_EQ(m.area, 10000);
    EXPECT_DOUBLE_EQ(m.pos[0], 249.0);
    EXPECT_DOUBLE_EQ(m.pos[1], 199.0);
    expectClosedClockwiseChain(m);
    for (int k = 0; k < m.contour_len; k++) {
        ASSERT_EQ(m.contour_x[k] % 2, 0);
        ASSERT_EQ(m.contour_y[k] % 2, 0);
    }
    const int want[4][2] = {{298, 248}, {200, 248}, {200, 150}, {298, 150}};
    expectCornerCells(m, want);
}

TEST_F(Candidates, TracerFailureMessages)
{
    struct Case {
        const char *name;
        int kind;
        const char *message;
    };
    const Case cases[] = {{"label missing from the top row", 1, "??? 1\n"},
                          {"single cell", 2, "??? 2\n"},
                          {"border too long", 3, "??? 3\n"}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        Frame f = makeFrame(640, 480, kWhite);
        if (cs.kind == 2) setPixel(f, 50, 50, kBlack);
        if (cs.kind == 1) fillRect(f, 50, 50, 70, 70, kBlack);
        if (cs.kind == 3) {
            // A serpentine of one-cell lines: its border is far longer than 9998 cells.
            for (int r = 0; r < 12; r++) {
                const int y = 20 + 2 * r;
                fillRect(f, 10, y, 610, y, kBlack);
                setPixel(f, r % 2 ? 10 : 610, y + 1, kBlack);
            }
        }
        mvImXsize = f.width;
        mvImYsize = f.height;
        int num, *area, *clip, *ref;
        double *pos;
        int16_t *img = mvLabeling(f.data(), 100, &num, &area, &pos, &clip, &ref);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(num, 1);
        int box[4] = {clip[0], clip[1], clip[2], clip[3]};
        if (cs.kind == 1) box[2] = clip[2] - 1; // a row above the region
        MVMarkerInfo2 *m = new MVMarkerInfo2;
        testing::internal::CaptureStdout();
        const int r = mvGetContour(img, ref, 1, box, m);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, -1);
        EXPECT_EQ(out, cs.message);
        delete m;
        if (cs.kind == 1) continue;
        // The candidate search skips such a region; the tracer's message is all it prints.
        int count = -1;
        testing::internal::CaptureStdout();
        mvDetectMarker2(img, num, ref, area, pos, clip, 100000, 1, 1.0, &count);
        const std::string out2 = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count, 0);
        EXPECT_EQ(out2, cs.message);
    }
}

// A rendered marker: the candidate's corners lie at the true (observed) corners,
// to the pixel, at both resolutions.
TEST_F(Candidates, RenderedMarkerCornersMatch)
{
    const MVParam cam = standardTestCamera();
    const Picture pic = randomBlockPicture(3);
    struct PoseCase {
        double ax, ay, az, tx, ty, tz;
    };
    const PoseCase poses[] = {{0, 0, 0, 0, 0, 500},
                              {20, -15, 30, 80, 40, 450},
                              {-30, 25, -60, -120, -80, 550},
                              {10, 35, 120, 150, 100, 600},
                              {-35, -20, 200, -160, 110, 500}};
    for (int mode : {0, 1}) {
        mvImageProcMode = mode;
        for (const PoseCase &p : poses) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << " pose " << p.ax << " " << p.ay << " " << p.az);
            double trans[3][4];
            facingPose(p.ax, p.ay, p.az, p.tx, p.ty, p.tz, trans);
            Frame f = makeFrame(640, 480, gray(190));
            MarkerLook look;
            look.picture = &pic;
            look.width = 80;
            look.margin = 10;
            const MarkerCorners mc = renderMarker(f, cam, trans, look);
            auto c = detect(f);
            // The outer border is the largest candidate; dark parts of the picture may add more.
            const MVMarkerInfo2 *m = nullptr;
            for (auto *q : c)
                if (!m || q->area > m->area) m = q;
            ASSERT_NE(m, nullptr);
            expectClosedClockwiseChain(*m);
            EXPECT_NEAR(m->pos[0], mc.center_observed.x, 6.0);
            EXPECT_NEAR(m->pos[1], mc.center_observed.y, 6.0);
            // Corners follow each other clockwise like the model corners: find the shift.
            int shift = 0;
            double best = 1e9;
            for (int s = 0; s < 4; s++) {
                const Point2 v = vertexPoint(*m, 0);
                const double d = std::hypot(v.x - mc.observed[s].x, v.y - mc.observed[s].y);
                if (d < best) {
                    best = d;
                    shift = s;
                }
            }
            // Corner cells lie inside the true corner: about half a pixel when frontal,
            // up to a pixel and a half for the thinner tips of tilted views.
            const double tol = (p.ax == 0 && p.ay == 0 ? 1.0 : 1.6) * (mode == 0 ? 1 : 2);
            for (int k = 0; k < 4; k++) {
                const Point2 v = vertexPoint(*m, k);
                const Point2 t = mc.observed[(shift + k) % 4];
                EXPECT_LE(std::hypot(v.x - t.x, v.y - t.y), tol) << "corner " << k;
            }
        }
    }
}
