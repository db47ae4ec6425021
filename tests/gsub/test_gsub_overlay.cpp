// Line and square overlays and 3D drawing through the camera projection, in a
// real window: vertex positions from OpenGL feedback, pixels from read-back.
#include <MV/gsub.h>

#include "gl_window.h"
#include "gsub_internal.h"
#include "pose_fixture.h"
#include "window_process.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

namespace {

// Window positions of the vertices of every line drawn by `draw`, as
// (x1, y1, x2, y2) per segment.
std::vector<std::vector<float>> feedbackLines(void (*draw)(const void *), const void *arg)
{
    // Room for 4096 values: a GL_2D line takes five (token, x1, y1, x2, y2), so up to 819 segments
    // fit. The buffer is reused by the next call, which is why the coordinates are copied into the
    // returned vectors.
    static GLfloat buf[4096];
    glFeedbackBuffer(4096, GL_2D, buf);
    // The buffer has to be set before this switch, as OpenGL rejects glFeedbackBuffer while in
    // feedback mode. From here until GL_RENDER returns, drawing yields vertex values and no
    // pixels.
    glRenderMode(GL_FEEDBACK);
    draw(arg);
    // Leaving feedback mode returns the number of values written, or a negative number if they
    // overflowed the buffer. In that case the loop does not run and the empty result fails the
    // callers' size checks.
    int n = glRenderMode(GL_RENDER);
    std::vector<std::vector<float>> lines;
    for (int i = 0; i < n;) {
        GLfloat token = buf[i++];
        // The first segment of a line primitive may come with the reset token, which carries the
        // same four values.
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            lines.push_back({buf[i], buf[i + 1], buf[i + 2], buf[i + 3]});
            i += 4;
        } else if (token == GL_POINT_TOKEN) {
            i += 2;
        } else {
            // The length of an unknown record is not known, so the next token cannot be found and
            // parsing stops.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return lines;
}

// End points are in frame pixels with y counted downwards. Slot (0, 0) is the main area, and
// sub-windows count from 1.
struct SegCase {
    const char *name;
    int drawMode;
    double f, zoom;
    int xwin, ywin;
    double x1, y1, x2, y2;
};

// The distorted cases end at x = 300, far from the image centre, where the distortion shift is
// large enough to be checked.
const SegCase kSegments[] = {
    {"mode 1", 1, 0.0, 1.0, 0, 0, 10, 20, 30, 40},
    {"mode 0 without distortion", 0, 0.0, 1.0, 0, 0, 10, 20, 30, 40},
    {"mode 1 ignores distortion", 1, 300.0, 1.0, 0, 0, 10, 20, 300, 40},
    {"mode 0 distorts", 0, 300.0, 1.0, 0, 0, 10, 20, 300, 40},
    {"mode 2 distorts like 0", 2, 300.0, 1.0, 0, 0, 10, 20, 300, 40},
    {"sub-window (1,1)", 1, 0.0, 1.0, 1, 1, 10, 20, 30, 40},
    {"sub-window (2,1) distorted", 0, 300.0, 1.0, 2, 1, 10, 20, 300, 40},
    {"zoom 2", 1, 0.0, 2.0, 0, 0, 10, 20, 30, 40},
    {"zoom 2 sub-window (2,1)", 1, 0.0, 2.0, 2, 1, 10, 20, 30, 40},
};

// Where a segment's end point must land, from the camera's distortion, the
// zoom and the slot's top-left corner.
void expectedEnd(const SegCase &c, const MVParam &p, double x, double y, double *wx, double *wy)
{
    // Only mode 1 shows a picture with the distortion already removed, so there the ideal position
    // is used as it is. In the other modes the overlay must follow the distorted frame.
    if (c.drawMode != 1) mvParamIdeal2Observ(p.dist_factor, x, y, &x, &y);
    int H = mvgWindowHeight;
    // With a 320 x 240 frame at zoom 1 the window is 360 high, so (10, 20) lands at (10, 339) in
    // the main area. Sub-window (1,1) halves the scale: (5, 360 - 240 - 1 - 10) = (5, 109).
    if (c.xwin == 0 && c.ywin == 0) {
        *wx = x * c.zoom;
        *wy = H - 1 - y * c.zoom;
    } else {
        *wx = (c.xwin - 1) * mvgSubWidth + x * c.zoom / 2;
        *wy = H - mvgMainHeight - (c.ywin - 1) * mvgSubHeight - 1 - y * c.zoom / 2;
    }
}

TEST(Overlay, LineSegmentEndPoints)
{
    for (const SegCase &c : kSegments) {
        SCOPED_TRACE(c.name);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(320, 240, c.f, 1.0);
            mvgInit(&p, c.zoom, 0, 2, 1, 0);
            mvgDrawMode = c.drawMode;
            mvgDrawMode2D();
            // A lambda without captures converts to the plain function pointer feedbackLines
            // takes, so the case travels through the void pointer.
            auto lines = feedbackLines(
                [](const void *a) {
                    const SegCase &s = *(const SegCase *)a;
                    mvgLineSeg(s.x1, s.y1, s.x2, s.y2, s.xwin, s.ywin);
                },
                &c);
            ASSERT_EQ(lines.size(), 1u);
            double e[4];
            expectedEnd(c, p, c.x1, c.y1, &e[0], &e[1]);
            expectedEnd(c, p, c.x2, c.y2, &e[2], &e[3]);
            for (int i = 0; i < 4; i++) EXPECT_NEAR(lines[0][i], e[i], 1e-3) << "coordinate " << i;
            // Keeps the distorted cases from passing with a distortion that does nothing. For
            // sub-window (2,1) the undistorted x is 160 + 300 / 2 = 310, and the expected end must
            // be more than 3 pixels from it.
            if (c.f != 0.0 && c.drawMode != 1) {
                EXPECT_GT(fabs(e[2] - c.x2 * c.zoom / (c.xwin ? 2 : 1) -
                               (c.xwin ? (c.xwin - 1) * mvgSubWidth : 0)),
                          3.0)
                    << "the distortion should move the end point visibly";
            }
        });
    }
}

struct SquareArg {
    double v[4][2];
    int xwin, ywin;
};

// Four segments, the last one closing the outline from corner 3 to corner 0,
// visible in the window over a shown frame.
TEST(Overlay, SquareOutline)
{
    inWindowProcess([] {
        MVParam p = windowTestCamera(320, 240);
        mvgInit(&p, 1.0, 0, 2, 1, 0);
        mvgDrawMode = 1;
        mvgDrawMode2D();
        SquareArg sq = {{{50, 60}, {150, 50}, {160, 150}, {40, 140}}, 0, 0};
        auto lines = feedbackLines(
            [](const void *a) {
                // The copy provides a non-const corner array, as the argument arrives through a
                // pointer to const.
                SquareArg s = *(const SquareArg *)a;
                mvgDrawSquare(s.v, s.xwin, s.ywin);
            },
            &sq);
        ASSERT_EQ(lines.size(), 4u);
        for (int i = 0; i < 4; i++) {
            // Segment i runs from corner i to the next, wrapping from 3 to 0, so order and
            // direction are checked too.
            int n = (i + 1) % 4;
            EXPECT_NEAR(lines[i][0], sq.v[i][0], 1e-4);
            EXPECT_NEAR(lines[i][1], 359 - sq.v[i][1], 1e-4);
            EXPECT_NEAR(lines[i][2], sq.v[n][0], 1e-4);
            EXPECT_NEAR(lines[i][3], 359 - sq.v[n][1], 1e-4);
        }

        // Drawn in white over a black window: the outline lies within its
        // corners, in the main area only, and has its left edge.
        clearWindow();
        glColor3f(1, 1, 1);
        mvgDrawSquare(sq.v, 0, 0);
        std::vector<unsigned char> px = readWindow(320, 360);
        int box[4];
        // The box holds left, bottom, right, top in window coordinates. Rows are flipped, so the
        // bottom comes from the largest frame row, 150.
        ASSERT_TRUE(litBox(px, 320, 360, box));
        EXPECT_NEAR(box[0], 40, 1);
        EXPECT_NEAR(box[2], 160, 1);
        EXPECT_NEAR(box[1], 359 - 150, 1);
        EXPECT_NEAR(box[3], 359 - 50, 1);
        // Edge 3-0 runs from (40, 140) to (50, 60), so between rows 125 and 75 its x goes from
        // about 42 to 48, nearly all within this strip.
        EXPECT_GT(litPixels(px, 320, 40, 359 - 125, 48, 359 - 75), 30)
            << "closing edge 3-0 missing";
        EXPECT_EQ(litPixels(px, 320, 60, 359 - 130, 140, 359 - 70), 0)
            << "inside of the outline drawn";
    });
}

TEST(Overlay, HmdSegmentIgnoresZoomAndDistortion)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(320, 240, 300.0, 1.0);
            mvgInit(&p, 2.0, 0, 2, 1, 1);
            mvgDrawMode = mode;
            mvgDrawMode2D();
            // Scaled by the zoom of 2, x = 639 would land at 1278; it has to stay at 639.
            auto lines = feedbackLines([](const void *) { mvgLineSegHMD(0, 0, 639, 0); }, nullptr);
            ASSERT_EQ(lines.size(), 1u);
            const float base = (float)(mvgWindowHeight - 480);
            EXPECT_FLOAT_EQ(lines[0][0], 0.0f);
            EXPECT_FLOAT_EQ(lines[0][1], base);
            EXPECT_FLOAT_EQ(lines[0][2], 639.0f);
            EXPECT_FLOAT_EQ(lines[0][3], base);
        });
    }
}

struct PointCase {
    const char *name;
    double zoom;
    int xwin, ywin;
};

// A marker point drawn through the camera projection and the marker's pose
// lands where the camera matrix projects it.
TEST(Overlay, PointThroughPoseLandsWhereTheCameraProjectsIt)
{
    const PointCase cases[] = {{"main", 1.0, 0, 0},
                               {"main zoom 2", 2.0, 0, 0},
                               {"sub-window (2,1)", 1.0, 2, 1}};
    for (const PointCase &c : cases) {
        SCOPED_TRACE(c.name);
        inWindowProcess([&] {
            MVParam p = windowTestCamera(320, 240);
            // Makes the image column depend on y as well, so a projection that loses the skew term
            // misses the expected position.
            p.mat[0][1] = 2.0; // a little skew
            mvgInit(&p, c.zoom, 0, 2, 1, 0);
            const double a = 0.4;
            double pose[3][4] = {{cos(a), 0, sin(a), 12}, {0, 1, 0, -9}, {-sin(a), 0, cos(a), 650}};
            const double marker[][3] = {{0, 0, 0}, {40, 25, 0}, {-55, -30, 0}, {20, -40, 30}};
            for (const auto &X : marker) {
                double uv[2];
                posefix::project(p.mat, pose, X, uv);
                const double u = uv[0], v = uv[1];

                mvgDrawMode2D();
                clearWindow();
                mvgDrawMode3D();
                mvgDraw3dCamera(c.xwin, c.ywin);
                // Read after mvgDraw3dCamera, so that the expected position follows the viewport
                // of the chosen slot.
                GLint vp[4];
                glGetIntegerv(GL_VIEWPORT, vp);
                double gl[16];
                mvgConvGlpara(pose, gl);
                // glLoadMatrixd replaces the current matrix, so without this selection it could
                // overwrite the camera projection.
                glMatrixMode(GL_MODELVIEW);
                glLoadMatrixd(gl);

                // Image column u and row v, the rows counted down from the
                // top of the viewport.
                double wx = vp[0] + u / 320.0 * vp[2];
                // Row 119 gives (239 - 119) / 240 = 0.5, the middle of the viewport.
                double wy = vp[1] + (239.0 - v) / 240.0 * vp[3];

                static GLfloat fb[16];
                glFeedbackBuffer(16, GL_2D, fb);
                glRenderMode(GL_FEEDBACK);
                glBegin(GL_POINTS);
                glVertex3dv(X);
                glEnd();
                // A GL_2D point writes three values, token, x and y; a clipped point would write
                // none.
                ASSERT_EQ(glRenderMode(GL_RENDER), 3);
                EXPECT_NEAR(fb[1], wx, 2e-3);
                EXPECT_NEAR(fb[2], wy, 2e-3);

                // Drawn again in render mode, since feedback leaves no pixels: the first pass
                // checks the sub-pixel position, this one the pixel that is lit.
                glColor3f(1, 1, 1);
                glBegin(GL_POINTS);
                glVertex3dv(X);
                glEnd();
                std::vector<unsigned char> px = readWindow(mvgWindowWidth, mvgWindowHeight);
                int box[4];
                ASSERT_TRUE(litBox(px, mvgWindowWidth, mvgWindowHeight, box));
                EXPECT_EQ(box[0], (int)floor(wx));
                EXPECT_EQ(box[1], (int)floor(wy));
                // Equal corners mean that exactly one pixel is lit.
                EXPECT_EQ(box[2], box[0]);
                EXPECT_EQ(box[3], box[1]);
            }
        });
    }
}

} // namespace
