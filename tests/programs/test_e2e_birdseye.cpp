// The outside-view sample run as a user runs it, on a rendered marker seen
// from a known camera position: the outside view (ground and camera model) in
// the sub-window while the marker is seen and nothing there when it is not,
// the viewpoint turned and moved by mouse drags by the program's arithmetic
// (checked by where the camera model lands), the views swapped by the middle
// button and 'c', the report box's two forms, the threshold prompt and the
// end of its input, and Escape without a rate line.
#include "e2e_fixture.h"
#include "frame_render.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace mvtest;

namespace {

// The window: the main area (640 x 480) on top, sub-windows of 320 x 240
// below it, (1, 1) on the left and (2, 1) on the right.
constexpr int kSubTop = 480;
constexpr int kSubWidth = 320;

// The camera that sees the marker: 240 units from it, 40 degrees above its
// plane, a little to its +x side.
void cameraPose(double trans[3][4])
{
    orbitPose(10.0, 40.0, 240.0, trans);
}

// The camera's frame, with the marker or without, its number stamped.
Frame cameraFrame(bool with_marker, int code)
{
    static const Picture picture = vemoPicture();
    Frame frame = plainBackground();
    if (with_marker) {
        double trans[3][4];
        cameraPose(trans);
        renderSampleMarker(frame, picture, trans);
    }
    stampFrameCode(frame, code);
    return frame;
}

// Where a point given in marker coordinates lands in an outside view of full
// size, seen from azimuth a and elevation e (degrees) at distance r.
Point2 outsidePoint(double a, double e, double r, const double point[3])
{
    // The viewpoint's axes (columns) and position in marker coordinates; the
    // view transform is its inverse.
    const double pi = 3.141592;
    const double sa = std::sin(a * pi / 180.0), ca = std::cos(a * pi / 180.0);
    const double se = std::sin(e * pi / 180.0), ce = std::cos(e * pi / 180.0);
    const double axes[3][3] = {{ca, sa * se, sa * ce}, {-sa, ca * se, ca * ce}, {0.0, -ce, se}};
    const double pos[3] = {-r * ce * sa, -r * ce * ca, -r * se};
    double view[3][4];
    for (int j = 0; j < 3; j++) {
        view[j][3] = 0.0;
        for (int k = 0; k < 3; k++) {
            view[j][k] = axes[k][j];
            view[j][3] -= axes[k][j] * pos[k];
        }
    }
    return projectIdeal(sampleCamera().mat, view, point[0], point[1], point[2]);
}

// Where the centre of the camera model's body (40 units behind the camera's
// centre, along its viewing axis) lands in an outside view of full size.
Point2 expectedBody(double a, double e, double r)
{
    double target[3][4];
    cameraPose(target);
    double body[3];
    for (int k = 0; k < 3; k++) {
        const double centre = -(target[0][k] * target[0][3] + target[1][k] * target[1][3] +
                                target[2][k] * target[2][3]);
        body[k] = centre - 40.0 * target[2][k];
    }
    return outsidePoint(a, e, r, body);
}

// The camera model's magenta body, lit or in shadow.
bool isMagenta(const unsigned char *p)
{
    return p[0] >= 40 && p[2] >= 40 && p[1] + 30 < p[0] && p[1] + 30 < p[2] &&
           std::abs(p[0] - p[2]) < 30;
}
bool isDarkRed(const unsigned char *p)
{
    return p[0] > 110 && p[1] < 90 && p[2] < 90;
}
bool isLit(const unsigned char *p)
{
    return p[0] > 12 || p[1] > 12 || p[2] > 12;
}
bool isBackground(const unsigned char *p)
{
    return std::abs(p[0] - 212) < 14 && std::abs(p[1] - 206) < 14 && std::abs(p[2] - 200) < 14;
}

// The camera model in the sub-window (1, 1), where a full-size view appears
// at half size.
void expectModelInSubWindow(const Screenshot &s, double a, double e, double r)
{
    const Point2 want = expectedBody(a, e, r);
    const PixelBlob b = findPixels(s, 0, kSubTop, kSubWidth, kSubTop + 240, isMagenta);
    ASSERT_GT(b.count, 40) << "no camera model for " << a << " " << e << " " << r;
    EXPECT_NEAR(want.x / 2.0, b.cx, 8.0) << a << " " << e << " " << r;
    EXPECT_NEAR(kSubTop + want.y / 2.0, b.cy, 8.0) << a << " " << e << " " << r;
}

// Lines of text in the report box: rows of dark red in its first and second
// line.
int reportLines(const Screenshot &s)
{
    const bool first = findPixels(s, 16, 410, 496, 436, isDarkRed).count > 30;
    const bool second = findPixels(s, 16, 445, 496, 465, isDarkRed).count > 30;
    return first ? (second ? 2 : 1) : 0;
}

class BirdsEye : public ProgramTest {
protected:
    // The camera gives the same view as frames 1 and 2 in turn, so that the
    // number on the screen changes with every frame drawn.
    void addFrames(bool with_marker)
    {
        addFrame(cameraFrame(with_marker, 1));
        addFrame(cameraFrame(with_marker, 2));
    }

    // The window once it shows a frame drawn after the program took all the
    // input sent so far. With `swapped`, the camera's view is in the
    // sub-window (1, 1), at half size.
    Screenshot settle(bool swapped = false)
    {
        Screenshot s;
        if (swapped) {
            EXPECT_TRUE(waitForFreshFrame(s, [](const Screenshot &shot) {
                return readFrameCode(shot, 0, kSubTop, 0.5);
            }));
        } else {
            EXPECT_TRUE(waitForFreshFrame(s));
        }
        return s;
    }
};

TEST_F(BirdsEye, MouseTurnsMovesAndSwapsTheOutsideView)
{
    copyData();
    addFrames(true);
    Program &prog = start("birdseye");
    ASSERT_TRUE(waitForWindow());

    Screenshot s = settle();
    ASSERT_EQ(640, s.width);
    ASSERT_EQ(720, s.height);
    expectModelInSubWindow(s, 0.0, -45.0, 500.0);
    EXPECT_EQ(1, reportLines(s));
    // The camera's view: the x axis red, the y axis green, the z axis blue
    // (in shadow, dark), each a cone 100 long from the marker's centre.
    double target[3][4];
    cameraPose(target);
    const double axes[3][3] = {{40.0, 0.0, 0.0}, {0.0, 40.0, 0.0}, {0.0, 0.0, 40.0}};
    for (int k = 0; k < 3; k++) {
        const Point2 p =
            projectIdeal(sampleCamera().mat, target, axes[k][0], axes[k][1], axes[k][2]);
        EXPECT_TRUE(pixelNear(s, p.x, p.y, 2,
                              [k](const unsigned char *q) {
                                  return q[k] > 40 && q[k] > q[(k + 1) % 3] + 30 &&
                                         q[k] > q[(k + 2) % 3] + 30;
                              }))
            << "axis " << k << " at " << p.x << ", " << p.y;
    }
    // The debug view is off: sub-window (2, 1) stays black.
    EXPECT_EQ(0, findPixels(s, kSubWidth, kSubTop, 640, 720, isLit).count);

    // Left drag 40 pixels left and 20 up: azimuth -20 (wrapped to 340),
    // elevation +10.
    ASSERT_TRUE(x().mousePress(400, 300, 1));
    ASSERT_TRUE(x().mouseRelease(360, 280, 1));
    s = settle();
    expectModelInSubWindow(s, 340.0, -35.0, 500.0);

    // Right drag 20 pixels up: distance times 0.8.
    ASSERT_TRUE(x().mousePress(400, 300, 3));
    ASSERT_TRUE(x().mouseRelease(400, 280, 3));
    s = settle();
    expectModelInSubWindow(s, 340.0, -35.0, 400.0);

    // Middle button: the outside view fills the main area, the camera's view
    // the sub-window.
    ASSERT_TRUE(x().click(400, 300, 2));
    s = settle(true);
    const Point2 want = expectedBody(340.0, -35.0, 400.0);
    const PixelBlob main = findPixels(s, 0, 0, 640, kSubTop, isMagenta);
    ASSERT_GT(main.count, 160);
    EXPECT_NEAR(want.x, main.cx, 14.0);
    EXPECT_NEAR(want.y, main.cy, 14.0);
    EXPECT_EQ(0, findPixels(s, 0, kSubTop, kSubWidth, 720, isMagenta).count);
    EXPECT_GT(findPixels(s, 0, kSubTop, kSubWidth, 720, isBackground).count, 20000);
    // The ground: squares of side 100 from -300 to 300, dark green where the
    // sum of their indices (x / 100 + y / 100) is even, as at (-300, -300),
    // grey (lit to white) where it is odd. Their centres in view, away from
    // the marker.
    int squares = 0;
    for (int i = -3; i < 3; i++)
        for (int j = -3; j < 3; j++) {
            if (std::abs(2 * i + 1) < 3 && std::abs(2 * j + 1) < 3) continue;
            const double centre[3] = {i * 100.0 + 50.0, j * 100.0 + 50.0, 0.0};
            const Point2 p = outsidePoint(340.0, -35.0, 400.0, centre);
            if (p.x < 10 || p.y < 10 || p.x > 630 || p.y > 400) continue;
            const bool green = (i + j) % 2 == 0;
            const unsigned char *q = s.at(int(p.x), int(p.y));
            if (isMagenta(q)) continue; // behind the camera model
            if (green) EXPECT_TRUE(q[1] > q[0] + 30 && q[1] > q[2] + 30) << i << " " << j;
            else
                EXPECT_TRUE(q[0] > 60 && std::abs(q[0] - q[1]) < 20 && std::abs(q[1] - q[2]) < 20)
                    << i << " " << j;
            squares++;
        }
    EXPECT_GE(squares, 6);

    // 'c' swaps back; 'o' gives the two-line report.
    ASSERT_TRUE(x().key("c"));
    s = settle();
    expectModelInSubWindow(s, 340.0, -35.0, 400.0);
    ASSERT_TRUE(x().key("o"));
    s = settle();
    EXPECT_EQ(2, reportLines(s));
    ASSERT_TRUE(x().key("o"));
    s = settle();
    EXPECT_EQ(1, reportLines(s));

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    // Escape prints nothing: the output ends with the camera's description.
    const std::string out = prog.output();
    const std::string last = "\n--------------------------------------\n";
    ASSERT_GT(out.size(), last.size());
    EXPECT_EQ(last, out.substr(out.size() - last.size())) << out;
}

// Drags that take the viewpoint past its limits, then back: the elevation
// stops at -90 and at 0, the distance at 10, and the drag after the stop
// starts from there; and the release of any button ends a drag.
struct Drag {
    int button;      // 1 left (turn), 3 right (distance)
    int dx, dy;      // pixels right and down
    char what = 'd'; // 'd' a drag; 'p' a press at (400, 300), 'r' a release dx, dy from there
};
struct DragCase {
    const char *name;
    std::vector<Drag> drags;
    double a, e, r;             // the viewpoint after them
    double a_off, e_off, r_off; // where a limit one off would leave it
};

void PrintTo(const DragCase &c, std::ostream *os)
{
    *os << c.name;
}

class ViewLimits : public BirdsEye, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ViewLimits, StopTheViewpointAndTheNextDragStartsThere)
{
    const DragCase &c = GetParam();
    // The two places are far enough apart to tell.
    const Point2 want = expectedBody(c.a, c.e, c.r), off = expectedBody(c.a_off, c.e_off, c.r_off);
    ASSERT_GT(std::hypot(want.x - off.x, want.y - off.y), 28.0);
    copyData();
    addFrames(true);
    Program &prog = start("birdseye");
    ASSERT_TRUE(waitForWindow());
    settle();
    for (const Drag &d : c.drags) {
        if (d.what == 'p') {
            ASSERT_TRUE(x().mousePress(400, 300, d.button));
        } else if (d.what == 'r') {
            ASSERT_TRUE(x().mouseRelease(400 + d.dx, 300 + d.dy, d.button));
        } else {
            const int x0 = d.dx > 0 ? 100 : 500, y0 = d.dy > 0 ? 100 : 600;
            ASSERT_TRUE(x().mousePress(x0, y0, d.button));
            ASSERT_TRUE(x().mouseRelease(x0 + d.dx, y0 + d.dy, d.button));
        }
    }
    // At full size in the main area.
    ASSERT_TRUE(x().key("c"));
    const Screenshot s = settle(true);
    const PixelBlob main = findPixels(s, 0, 0, 640, kSubTop, isMagenta);
    ASSERT_GT(main.count, 100) << "no camera model, want it at " << want.x << ", " << want.y;
    EXPECT_NEAR(want.x, main.cx, 14.0);
    EXPECT_NEAR(want.y, main.cy, 14.0);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ViewLimits,
    ::testing::Values(
        // -45 - 100 stops at -90, then 90 up: -45 (-35 from a stop at -80).
        DragCase{"elevation_below_minus_90",
                 {{1, 0, 200}, {1, 0, -90}},
                 0.0,
                 -45.0,
                 500.0,
                 0.0,
                 -35.0,
                 500.0},
        // -45 + 100 stops at 0, then 70 down: -35 (-25 from a stop at 10).
        DragCase{
            "elevation_above_0", {{1, 0, -200}, {1, 0, 70}}, 0.0, -35.0, 500.0, 0.0, -25.0, 500.0},
        // Seen from the side (azimuth 90), 500 x 0 stops at 10, then x 5, x 5
        // and x 3: 750 (1125 from a stop at 15).
        DragCase{"distance_below_10",
                 {{1, 180, 0}, {3, 0, -100}, {3, 0, 400}, {3, 0, 400}, {3, 0, 200}},
                 90.0,
                 -45.0,
                 750.0,
                 90.0,
                 -45.0,
                 1125.0},
        // Releasing the right button ends the drag while the left one is still
        // held: moving 100 down then changes nothing (x 2 from a zoom going on).
        DragCase{"release_ends_the_drag",
                 {{1, 0, 0, 'p'}, {3, 0, 0, 'p'}, {3, 0, 0, 'r'}, {1, 0, 100, 'r'}},
                 0.0,
                 -45.0,
                 500.0,
                 0.0,
                 -45.0,
                 1000.0}),
    [](const ::testing::TestParamInfo<DragCase> &info) { return std::string(info.param.name); });

TEST_F(BirdsEye, NoMarkerNoOutsideViewAndNoReport)
{
    copyData();
    addFrames(false);
    Program &prog = start("birdseye");
    ASSERT_TRUE(waitForWindow());
    Screenshot s = settle();
    ASSERT_EQ(720, s.height);
    EXPECT_EQ(0, findPixels(s, 0, kSubTop, 640, 720, isLit).count);
    // The camera image where the report box would be.
    EXPECT_TRUE(isBackground(s.at(250, 420)));
    EXPECT_EQ(0, reportLines(s));
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
}

TEST_F(BirdsEye, ThresholdPromptDebugViewAndEndOfInput)
{
    copyData();
    addFrames(true);
    Program &prog = start("birdseye");
    ASSERT_TRUE(waitForWindow());
    const std::string prompt = "Enter new threshold value (default = 100): ";

    // At 255 every pixel is dark: no marker, no outside view.
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(prog.waitForOutput(prompt, 10.0));
    ASSERT_TRUE(prog.write("255\n"));
    Screenshot s = settle();
    EXPECT_EQ(0, findPixels(s, 0, kSubTop, kSubWidth, 720, isLit).count);

    // Back to 100; the rest of the answer's line is dropped.
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(prog.write("100 and some words\n"));
    s = settle();
    expectModelInSubWindow(s, 0.0, -45.0, 500.0);

    // 'd' shows the binarised frame in sub-window (2, 1) (the marker's dark
    // border white), a second 'd' takes it away.
    ASSERT_TRUE(x().key("d"));
    s = settle();
    EXPECT_GT(findPixels(s, kSubWidth, kSubTop, 640, 720, isLit).count, 2000);
    ASSERT_TRUE(x().key("d"));
    s = settle();
    EXPECT_EQ(0, findPixels(s, kSubWidth, kSubTop, 640, 720, isLit).count);

    // With the input at its end the prompt returns at once and the threshold
    // stays as it was.
    prog.closeInput();
    ASSERT_TRUE(x().key("t"));
    s = settle();
    expectModelInSubWindow(s, 0.0, -45.0, 500.0);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_EQ(3, countOf(out, prompt)) << out;
}

TEST_F(BirdsEye, MissingPatternEndsAfterTheWindowOpened)
{
    copyData({"patt.vemo"});
    addFrame(cameraFrame(true, 1));
    // Counted as it is created: the window is gone again when the program ends.
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = start("birdseye");
    EXPECT_EQ(1, prog.wait(30.0));
    const std::string out = prog.output();
    const size_t msg = out.find("Target pattern load error!!\n");
    ASSERT_NE(std::string::npos, msg) << out;
    EXPECT_LT(out.find("*** Camera Parameter ***"), msg);
    EXPECT_EQ(1, windows.created()) << "the window is opened before the pattern is loaded";
}

TEST_F(BirdsEye, MissingCameraFileOpensNoWindow)
{
    addFrame(cameraFrame(true, 1));
    expectRefusal({"birdseye", "camera_para.dat", "Camera parameter load error !!\n", false});
}

} // namespace
