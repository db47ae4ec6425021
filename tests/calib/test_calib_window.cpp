// The calibration tools' window, read back from OpenGL in a real window: the
// texture sizes, the frame shown upright pixel for pixel through one or two
// textures or by pixel drawing without reading past the frame, the band
// picture, the dot cross, and the check curves (their vertices caught in
// OpenGL's feedback mode).
#include "calib_session.h"
#include "calib_window.h"

#include "dot_board.h"
#include "gl_window.h"
#include "window_process.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mvtest;

void openWindow(int w, int h)
{
    calibGlutInit("test_calib_window");
    calibWindowOpen("Calib distotion param", w, h);
}

// A copy of the frame whose last byte ends a page of memory that is followed
// by one that cannot be read: reading past the frame ends the process.
class GuardedFrame {
public:
    explicit GuardedFrame(const std::vector<unsigned char> &frame)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t body = (frame.size() + page - 1) / page * page;
        size_ = body + page;
        map_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map_ == MAP_FAILED) return;
        mprotect(static_cast<char *>(map_) + body, page, PROT_NONE);
        data_ = static_cast<unsigned char *>(map_) + body - frame.size();
        std::memcpy(data_, frame.data(), frame.size());
    }
    ~GuardedFrame()
    {
        if (map_ != MAP_FAILED) munmap(map_, size_);
    }
    const unsigned char *data() const { return data_; }

private:
    void *map_ = MAP_FAILED;
    size_t size_ = 0;
    unsigned char *data_ = nullptr;
};

// Window pixels (X, Y from the bottom) that do not show frame pixel
// (X, h - 1 - Y).
int wrongPixels(int w, int h, std::string *first)
{
    std::vector<unsigned char> px = readWindow(w, h);
    int bad = 0;
    for (int Y = 0; Y < h; Y++)
        for (int X = 0; X < w; X++) {
            int fx = -1, fy = -1;
            if (decodePixel(&px[(size_t(Y) * w + X) * 4], &fx, &fy) && fx == X && fy == h - 1 - Y)
                continue;
            if (bad++ == 0)
                *first = "window (" + std::to_string(X) + ", " + std::to_string(Y) + ") shows (" +
                         std::to_string(fx) + ", " + std::to_string(fy) + ")";
        }
    return bad;
}

struct SizeCase {
    int w, h;
    int tex_w1, tex_w2, tex_h;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.w << " x " << c.h;
}

class CalibWindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CalibWindowSize, TexturesCoverTheFrameAndBothFormsShowItUpright)
{
    const SizeCase c = GetParam();
    inWindowProcess([&] {
        openWindow(c.w, c.h);
        calibTextureSetup();
        EXPECT_EQ(c.tex_w1, tex_w1);
        EXPECT_EQ(c.tex_w2, tex_w2);
        EXPECT_EQ(c.tex_h, tex_h);

        GuardedFrame frame(codedFrame(c.w, c.h));
        std::string first;
        clearWindow();
        drawImage(frame.data());
        EXPECT_EQ(0, wrongPixels(c.w, c.h, &first)) << "textures: " << first;
        clearWindow();
        drawImagePixels(frame.data());
        EXPECT_EQ(0, wrongPixels(c.w, c.h, &first)) << "pixels: " << first;
    });
}

// 640 wide: textures of 512 and 128; 512: one of 512; 720: a second of 256 of
// which 208 columns show; heights that are no power of two.
INSTANTIATE_TEST_SUITE_P(
    Frames, CalibWindowSize,
    ::testing::Values(SizeCase{640, 480, 512, 128, 512}, SizeCase{512, 384, 512, 1, 512},
                      SizeCase{720, 405, 512, 256, 512}, SizeCase{320, 240, 512, 1, 256}),
    [](const ::testing::TestParamInfo<SizeCase> &info) {
        return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
    });

TEST(CalibWindow, SetUpPlacesTheWindowAndCountsInWindowPixels)
{
    inWindowProcess([] {
        const int w = 320, h = 240;
        openWindow(w, h);
        EXPECT_EQ(100, glutGet(GLUT_WINDOW_X));
        EXPECT_EQ(100, glutGet(GLUT_WINDOW_Y));
        EXPECT_EQ(w, glutGet(GLUT_WINDOW_WIDTH));
        EXPECT_EQ(h, glutGet(GLUT_WINDOW_HEIGHT));
        EXPECT_EQ(1, glutGet(GLUT_WINDOW_DOUBLEBUFFER));
        GLint mode = 0, viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(GL_PROJECTION, mode);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const GLint want_viewport[4] = {0, 0, w, h};
        for (int i = 0; i < 4; i++) EXPECT_EQ(want_viewport[i], viewport[i]) << i;
        // Orthographic: x 0 to w, y 0 to h, z -1 to 1; no model-view.
        GLdouble proj[16], model[16];
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        const double want_proj[16] = {2.0 / w, 0, 0,  0, 0,  2.0 / h, 0, 0,
                                      0,       0, -1, 0, -1, -1,      0, 1};
        for (int i = 0; i < 16; i++) {
            EXPECT_NEAR(want_proj[i], proj[i], 1e-8) << i; // kept as floats
            EXPECT_EQ(i % 5 == 0 ? 1.0 : 0.0, model[i]) << i;
        }
    });
}

TEST(CalibWindow, BandPictureAndDotCrossLandWhereTheFrameHasThem)
{
    inWindowProcess([] {
        const int w = 320, h = 240;
        openWindow(w, h);
        clearWindow();
        // A band of 10 x 6 pixels whose top row is frame row 139: window row 100.
        std::vector<unsigned char> band = codedFrame(10, 6);
        drawClip(50, 100, 10, 6, band.data());
        std::vector<unsigned char> px = readWindow(w, h);
        for (int Y = 93; Y <= 102; Y++)
            for (int X = 48; X <= 61; X++) {
                int fx, fy;
                const bool shown = decodePixel(&px[(size_t(Y) * w + X) * 4], &fx, &fy);
                const bool inside = X >= 50 && X < 60 && Y <= 100 && Y > 94;
                ASSERT_EQ(inside, shown) << X << ", " << Y;
                if (inside) {
                    EXPECT_EQ(X - 50, fx);
                    EXPECT_EQ(100 - Y, fy);
                }
            }

        clearWindow();
        drawDotCross(100.0, 50.0);
        px = readWindow(w, h);
        auto red = [&](int X, int Yfrom_top) {
            const unsigned char *p = &px[(size_t(h - 1 - Yfrom_top) * w + X) * 4];
            return p[0] > 200 && p[1] == 0 && p[2] == 0;
        };
        auto redNear = [&](int X, int Y) { return red(X, Y) || red(X, Y - 1) || red(X, Y + 1); };
        auto redBeside = [&](int X, int Y) { return red(X, Y) || red(X - 1, Y) || red(X + 1, Y); };
        for (int d : {-9, -5, 5, 9}) {
            EXPECT_TRUE(redNear(100 + d, 50)) << d;
            EXPECT_TRUE(redBeside(100, 50 + d)) << d;
        }
        EXPECT_FALSE(redNear(112, 50));
        EXPECT_FALSE(redBeside(100, 62));
        EXPECT_FALSE(redNear(105, 55));
    });
}

// What body draws in a w x h window, caught in feedback mode of the given
// type with a projection that clips nothing within 1000 pixels of the window
// (so every coordinate caught is 1000 more than the window's): the buffer,
// and in n the number of its values written.
std::vector<GLfloat> feedback(int w, int h, GLenum type, size_t capacity,
                              const std::function<void()> &body, GLint *n)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1000.0, w + 1000.0, -1000.0, h + 1000.0, -1.0, 1.0);
    glViewport(0, 0, w + 2000, h + 2000);
    std::vector<GLfloat> buf(capacity);
    glFeedbackBuffer(GLsizei(buf.size()), type, buf.data());
    glRenderMode(GL_FEEDBACK);
    body();
    *n = glRenderMode(GL_RENDER);
    return buf;
}

// The vertices of the line strips drawn by body, in frame coordinates
// (y down).
std::vector<std::vector<Point2>> strips(int w, int h, const std::function<void()> &body)
{
    GLint n = 0;
    const std::vector<GLfloat> buf = feedback(w, h, GL_2D, 200000, body, &n);
    // A segment that does not start where the last one ended starts a strip
    // (not every implementation marks the start of a strip with its token).
    std::vector<std::vector<Point2>> out;
    auto vertex = [&](GLint i) { return Point2{buf[i] - 1000.0, h - 1 - (buf[i + 1] - 1000.0)}; };
    for (GLint i = 0; i < n; i += 5) {
        const GLint token = GLint(buf[i]);
        if (token != GL_LINE_TOKEN && token != GL_LINE_RESET_TOKEN) {
            ADD_FAILURE() << "feedback token " << token;
            break;
        }
        const Point2 a = vertex(i + 1), b = vertex(i + 3);
        if (out.empty() || token == GL_LINE_RESET_TOKEN || out.back().back().x != a.x ||
            out.back().back().y != a.y)
            out.push_back({a});
        out.back().push_back(b);
    }
    return out;
}

TEST(CalibWindow, DistortedLineIsSampledEveryTenPixelsBeyondTheEdges)
{
    inWindowProcess([] {
        const int w = 640, h = 480;
        openWindow(w, h);
        const double straight[4] = {320.0, 240.0, 0.0, 1.0};
        const double bent[4] = {330.0, 230.0, 40.0, 0.98};

        // Closer to horizontal: x from -20 to 660, one pixel wide whatever
        // the width before.
        glLineWidth(3.0f);
        auto s = strips(w, h, [&] { drawDistortedLine(0.1, 1.0, -100.0, straight); });
        GLfloat width = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(1.0f, width);
        ASSERT_EQ(1u, s.size());
        ASSERT_EQ(69u, s[0].size());
        for (size_t k = 0; k < s[0].size(); k++) {
            const double x = -20.0 + 10.0 * k;
            EXPECT_NEAR(x, s[0][k].x, 1e-3);
            EXPECT_NEAR(100.0 - 0.1 * x, s[0][k].y, 1e-3);
        }
        // Through the distortion the same samples move as the lens moves them.
        s = strips(w, h, [&] { drawDistortedLine(0.1, 1.0, -100.0, bent); });
        ASSERT_EQ(1u, s.size());
        ASSERT_EQ(69u, s[0].size());
        for (size_t k = 0; k < s[0].size(); k++) {
            const double x = -20.0 + 10.0 * k;
            double ox, oy;
            idealToObserved(bent, x, 100.0 - 0.1 * x, &ox, &oy);
            EXPECT_NEAR(ox, s[0][k].x, 2e-3);
            EXPECT_NEAR(oy, s[0][k].y, 2e-3);
        }
        // Closer to vertical, and at 45 degrees: y from -20 to 500.
        for (double b : {0.5, 1.0}) {
            s = strips(w, h, [&] { drawDistortedLine(1.0, b, -300.0, straight); });
            ASSERT_EQ(1u, s.size());
            ASSERT_EQ(53u, s[0].size()) << b;
            for (size_t k = 0; k < s[0].size(); k++) {
                const double y = -20.0 + 10.0 * k;
                EXPECT_NEAR(300.0 - b * y, s[0][k].x, 1e-3);
                EXPECT_NEAR(y, s[0][k].y, 1e-3);
            }
        }
    });
}

double distanceToStrip(const std::vector<Point2> &strip, const Point2 &p)
{
    double best = 1e30;
    for (size_t k = 1; k < strip.size(); k++) {
        const Point2 a = strip[k - 1], b = strip[k];
        const double dx = b.x - a.x, dy = b.y - a.y;
        double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

TEST(CalibWindow, CheckCurvesRunThroughTheirDotsWhenTheFactorsAreRight)
{
    inWindowProcess([] {
        const int w = 640, h = 480;
        openWindow(w, h);
        MVParam cam = standardTestCamera();
        cam.dist_factor[2] = 60.0; // a strong barrel, so that straight would miss
        DotBoard board;
        double trans[3][4];
        dotBoardPose(board, 35.0, 60.0, 8.0, 10.0, -5.0, 420.0, trans);
        const std::vector<Point2> dots = dotCentres(cam, trans, board);
        std::vector<MVCalibPoint> points;
        for (const Point2 &d : dots) points.push_back(MVCalibPoint{d.x, d.y});

        auto s = strips(w, h, [&] { drawCheckLines(points.data(), 6, 4, cam.dist_factor); });
        // Rows, columns, then the diagonals of 3 to 4 dots falling right and left.
        ASSERT_EQ(20u, s.size());
        std::vector<std::vector<int>> lines;
        for (int r = 0; r < 4; r++)
            lines.push_back({r * 6, r * 6 + 1, r * 6 + 2, r * 6 + 3, r * 6 + 4, r * 6 + 5});
        for (int c = 0; c < 6; c++) lines.push_back({c, 6 + c, 12 + c, 18 + c});
        for (int d = -1; d <= 3; d++) {
            lines.emplace_back();
            for (int r = 0; r < 4; r++)
                if (r + d >= 0 && r + d < 6) lines.back().push_back(r * 6 + r + d);
        }
        for (int d = 2; d <= 6; d++) {
            lines.emplace_back();
            for (int r = 0; r < 4; r++)
                if (d - r >= 0 && d - r < 6) lines.back().push_back(r * 6 + d - r);
        }
        for (size_t l = 0; l < lines.size(); l++)
            for (int k : lines[l]) EXPECT_LT(distanceToStrip(s[l], dots[k]), 0.05) << l << " " << k;

        // Without distortion the curves are straight, and miss the bent dots.
        const double straight[4] = {cam.dist_factor[0], cam.dist_factor[1], 0.0, 1.0};
        s = strips(w, h, [&] { drawCheckLines(points.data(), 6, 4, straight); });
        ASSERT_EQ(20u, s.size());
        double worst = 0.0;
        for (const auto &strip : s) {
            const Point2 a = strip.front(), b = strip.back();
            for (const Point2 &p : strip) {
                const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                EXPECT_NEAR(0.0, cross / std::hypot(b.x - a.x, b.y - a.y), 1e-2);
            }
        }
        for (size_t l = 0; l < 4; l++)
            for (int k : lines[l]) worst = std::max(worst, distanceToStrip(s[l], dots[k]));
        EXPECT_GT(worst, 0.3); // (0.7 measured)
    });
}

// What a drawing did, caught in feedback mode (coordinates of the window,
// y up): the line segments with their colour, and the raster positions of
// pixel drawings.
struct Drawn {
    struct Segment {
        Point2 a, b;
        bool red;
    };
    std::vector<Segment> segments;
    std::vector<Point2> pixels;
};

Drawn drawn(int w, int h, const std::function<void()> &body)
{
    GLint n = 0;
    const std::vector<GLfloat> buf = feedback(w, h, GL_3D_COLOR, 400000, body, &n);
    Drawn out;
    // x, y, z, then red, green, blue, alpha.
    auto vertex = [&](GLint i) { return Point2{buf[i] - 1000.0, buf[i + 1] - 1000.0}; };
    auto red = [&](GLint i) {
        return buf[i + 3] == 1.0f && buf[i + 4] == 0.0f && buf[i + 5] == 0.0f;
    };
    for (GLint i = 0; i < n;) {
        const GLint token = GLint(buf[i]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            out.segments.push_back({vertex(i + 1), vertex(i + 8), red(i + 1) && red(i + 8)});
            i += 15;
        } else if (token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            out.pixels.push_back(vertex(i + 1));
            i += 8;
        } else {
            ADD_FAILURE() << "feedback token " << token;
            break;
        }
    }
    return out;
}

bool sameSegment(const Drawn::Segment &s, Point2 a, Point2 b)
{
    auto same = [](Point2 p, Point2 q) {
        return std::fabs(p.x - q.x) < 1e-3 && std::fabs(p.y - q.y) < 1e-3;
    };
    return (same(s.a, a) && same(s.b, b)) || (same(s.a, b) && same(s.b, a));
}

// A cross at frame point (x, y) of a window h pixels high: arms of exactly 10
// pixels, red.
void expectCross(const Drawn &d, size_t first, double x, double y, int h)
{
    ASSERT_LE(first + 2, d.segments.size());
    const double Y = h - 1 - y;
    EXPECT_TRUE(sameSegment(d.segments[first], {x - 10, Y}, {x + 10, Y}))
        << "(" << x << ", " << y << ") across: " << d.segments[first].a.x << ", "
        << d.segments[first].a.y << " to " << d.segments[first].b.x << ", "
        << d.segments[first].b.y;
    EXPECT_TRUE(sameSegment(d.segments[first + 1], {x, Y + 10}, {x, Y - 10}))
        << "(" << x << ", " << y << ") up and down";
    EXPECT_TRUE(d.segments[first].red && d.segments[first + 1].red);
}

TEST(CalibWindow, DotCrossArmsReachTenPixels)
{
    inWindowProcess([] {
        const int w = 320, h = 240;
        openWindow(w, h);
        glColor3d(0.0, 1.0, 0.0);
        const Drawn d = drawn(w, h, [] { drawDotCross(100.25, 50.5); });
        ASSERT_EQ(2u, d.segments.size());
        expectCross(d, 0, 100.25, 50.5, h);
    });
}

// The frame the session's view shows.
const unsigned char *frameShown = nullptr;
void noteFrame(const unsigned char *frame)
{
    frameShown = frame;
}

// The views of the session: while marking, the frame under marking with a
// cross at each dot marked so far and the binarised band at the band; while
// checking, the frame checked with a cross at each of its dots and its 20
// check curves in the crosses' red. Live frames are the program's own.
TEST(CalibWindow, SessionViewsShowTheirFrameCrossesBandAndCurves)
{
    inWindowProcess([] {
        const int w = 320, h = 240;
        openWindow(w, h);
        CalibSession s;
        calibSessionInit(&s, w, h, 200);
        const double dist[4] = {160.0, 120.0, 20.0, 1.0};
        std::memcpy(s.dist_factor, dist, sizeof dist);
        // Two frames, all dark, with dots 10 pixels apart from (40 + 3k, 30 + k).
        const std::vector<unsigned char> black(size_t(w) * h * 4, 0);
        testing::internal::CaptureStdout();
        for (int k = 0; k < 2; k++) {
            calibGrabbedFrame(&s, black.data(), h, nullptr);
            for (int i = 0; i < 24; i++)
                s.image_set.grid_point[k][i] =
                    MVCalibPoint{40.0 + 3 * k + 30.0 * (i % 6), 30.0 + k + 25.0 * (i / 6)};
        }
        testing::internal::GetCapturedStdout();
        struct Case {
            const char *name;
            int status, check_index, dot_num;
            int band[4]; // corners; -1: none open
            int frame, crosses, curves;
        } cases[] = {
            {"marking, nothing marked", CALIB_MARKING, 0, 0, {-1, -1, -1, -1}, 1, 0, 0},
            {"marking, five marked, band open", CALIB_MARKING, 0, 5, {30, 60, 20, 40}, 1, 5, 0},
            {"marking, all marked", CALIB_MARKING, 0, 24, {-1, -1, -1, -1}, 1, 24, 0},
            {"checking the first", CALIB_CHECKING, 0, 0, {-1, -1, -1, -1}, 0, 24, 20},
            {"checking the second", CALIB_CHECKING, 1, 0, {-1, -1, -1, -1}, 1, 24, 20},
            {"live", CALIB_LIVE, 0, 0, {-1, -1, -1, -1}, -1, 0, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            s.status = c.status;
            s.check_index = c.check_index;
            s.dot_num = c.dot_num;
            s.band_x0 = s.band_x1 = s.band_y0 = s.band_y1 = -1;
            if (c.band[0] >= 0) {
                s.status = CALIB_MARKING;
                calibOpenBand(&s, c.band[0], c.band[1]);
                calibMoveBand(&s, c.band[2], c.band[3]);
                s.status = c.status;
            }
            frameShown = nullptr;
            const Drawn d = drawn(w, h, [&] { calibDrawSession(&s, noteFrame); });
            EXPECT_EQ(c.frame < 0 ? nullptr : s.image_set.frame[c.frame], frameShown);
            ASSERT_GE(d.segments.size(), size_t(2 * c.crosses));
            const int k = c.status == CALIB_CHECKING ? c.check_index : 1;
            for (int i = 0; i < c.crosses; i++) {
                const MVCalibPoint p = s.image_set.grid_point[k][i];
                expectCross(d, 2 * i, p.x, p.y, h);
            }
            // The curves: strips of connected segments after the crosses, red.
            int curves = 0;
            for (size_t i = 2 * c.crosses; i < d.segments.size(); i++) {
                const Drawn::Segment &seg = d.segments[i];
                EXPECT_TRUE(seg.red) << "segment " << i;
                const bool joined = i > size_t(2 * c.crosses) && seg.a.x == d.segments[i - 1].b.x &&
                                    seg.a.y == d.segments[i - 1].b.y;
                if (!joined) curves++;
            }
            EXPECT_EQ(c.curves, curves);
            // The band picture from the band's left column and its top row
            // (window row h - 1 - top).
            ASSERT_EQ(c.band[0] >= 0 ? 1u : 0u, d.pixels.size());
            if (c.band[0] >= 0) {
                EXPECT_EQ(20.0, d.pixels[0].x);
                EXPECT_EQ(h - 1 - 40 + 0.5, d.pixels[0].y);
            }
        }

        // The band picture covers exactly the band: columns 20 to 30, frame
        // rows 40 to 60, white for the dark frame.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
        glViewport(0, 0, w, h);
        s.status = CALIB_MARKING;
        s.dot_num = 0;
        calibOpenBand(&s, 20, 60);
        calibMoveBand(&s, 30, 40);
        clearWindow();
        calibDrawSession(&s, noteFrame);
        const std::vector<unsigned char> px = readWindow(w, h);
        int box[4];
        ASSERT_TRUE(litBox(px, w, h, box));
        EXPECT_EQ(20, box[0]);
        EXPECT_EQ(h - 1 - 60, box[1]);
        EXPECT_EQ(30, box[2]);
        EXPECT_EQ(h - 1 - 40, box[3]);
        EXPECT_EQ(11 * 21, litPixels(px, w, 0, 0, w, h));
        s.image_set.frame_num = 0; // the process ends: nothing to free
    });
}

} // namespace
