// lineboard runs as a user runs it: from a folder holding Data/, with the
// distortion and the grid typed on the console, on frames of the printed line
// board from image files, one click freezing each board position and the arrow
// keys, Enter and Escape sent through xdotool. The test works out the presses
// that bring each of the program's lines onto its grid line, from a model of
// the program's line (angle and offset, turned about the middle of its part in
// the image), and compares the written camera file with the camera that the
// frames were rendered through.
#include "core_state.h"
#include "e2e_fixture.h"
#include "frame_render.h"
#include "line_grid.h"
#include "sample_screen.h"

#include <MV/param.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

const int kWidth = 640, kHeight = 480;
// lineboard turns degrees into radians with pi taken as 3.141592.
const double kProgramPi = 3.141592;
const double kPi = 3.14159265358979323846;
const Color kDesk = bgr(120, 128, 134);
const Color kPaper = gray(200);
const Color kInk = gray(40);

// The camera the board is seen through: not the shipped one, with a clear
// barrel distortion (about 4 % at the corners).
MVParam trueCamera()
{
    const double mat[3][4] = {{700.0, 0.0, 326.0, 0.0}, {0.0, 690.0, 236.0, 0.0}, {0, 0, 1.0, 0}};
    const double dist[4] = {322.5, 238.0, 25.0, 0.98};
    return cameraRecord(kWidth, kHeight, mat, dist);
}
// The four distortion answers, as typed.
const char kDistortionAnswers[] = "322.5\n238.0\n25.0\n0.98\n";

LineGrid boardLook(int horizontal = 7, int vertical = 9)
{
    LineGrid g;
    g.horizontal = horizontal;
    g.vertical = vertical;
    g.ink = kInk;
    g.paper = kPaper;
    return g;
}

// The board at position i: turned a little against the camera, its X axis to
// the right, Y down, Z away from the camera, and moved by i * step along Z.
void boardPose(int position, double step, const LineGrid &grid, double trans[3][4])
{
    // facingPose turns the marker's Y and Z axes towards the camera; the
    // board's point away from it.
    double r[3][4];
    facingPose(-8.0, 10.0, 3.0, 0.0, 0.0, 0.0, r);
    for (int i = 0; i < 3; i++) {
        r[i][1] = -r[i][1];
        r[i][2] = -r[i][2];
    }
    // The middle of the grid 520 units in front of the camera at position 0.
    const double mid[3] = {(grid.vertical - 1) * grid.spacing / 2.0,
                           (grid.horizontal - 1) * grid.spacing / 2.0, -position * step};
    const double centre[3] = {6.0, -4.0, 520.0};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) trans[i][j] = r[i][j];
        trans[i][3] = centre[i] - (r[i][0] * mid[0] + r[i][1] * mid[1] + r[i][2] * mid[2]);
    }
}

Frame boardFrame(int position, double step, const LineGrid &grid)
{
    Frame frame = makeFrame(kWidth, kHeight, kDesk);
    double trans[3][4];
    boardPose(position, step, grid, trans);
    renderLineGridView(frame, trueCamera(), trans, grid);
    addNoise(frame, 3, 40u + static_cast<uint32_t>(position));
    stampFrameCode(frame, position);
    return frame;
}

// A straight line of the ideal image, nx * x + ny * y = c with (nx, ny) of
// unit length.
struct IdealLine {
    double nx, ny, c;
};

// Grid line k of the board at a position (horizontal lines first, as the
// program asks for them) in ideal image coordinates.
IdealLine gridLine(int k, int position, double step, const LineGrid &grid)
{
    double trans[3][4];
    boardPose(position, step, grid, trans);
    const MVParam cam = trueCamera();
    const bool vertical = k >= grid.horizontal;
    const double at = (vertical ? k - grid.horizontal : k) * grid.spacing;
    Point2 p =
        vertical ? projectIdeal(cam.mat, trans, at, 0.0) : projectIdeal(cam.mat, trans, 0.0, at);
    Point2 q = vertical ? projectIdeal(cam.mat, trans, at, 200.0)
                        : projectIdeal(cam.mat, trans, 200.0, at);
    double dx = q.x - p.x, dy = q.y - p.y, n = std::hypot(dx, dy);
    IdealLine l{-dy / n, dx / n, 0.0};
    // Normals pointing down for horizontal lines, right for vertical ones.
    if ((vertical && l.nx < 0) || (!vertical && l.ny < 0)) {
        l.nx = -l.nx;
        l.ny = -l.ny;
    }
    l.c = l.nx * p.x + l.ny * p.y;
    return l;
}

// lineboard's current line: x cos t + y sin t = rho, t = theta in degrees,
// with the program's rules for where a line starts and what the arrow keys
// do to it.
class LineModel {
public:
    void start(bool vertical)
    {
        vertical_ = vertical;
        theta_ = vertical ? 0.0 : 90.0;
        rho_ = vertical ? kWidth / 2 : kHeight / 2;
    }
    // The line after Enter or Escape: the next of the same kind 10 further on.
    void next(bool vertical)
    {
        if (vertical == vertical_) rho_ += 10.0;
        else start(vertical);
    }
    // The presses that bring the line onto `target` (to within a quarter
    // degree and a pixel), applied to the model.
    std::vector<std::string> keysOnto(const IdealLine &target)
    {
        std::vector<std::string> keys;
        const double want_theta = std::atan2(target.ny, target.nx) * 180.0 / kProgramPi;
        long turns = std::lround((want_theta - theta_) / 0.25);
        for (long i = 0; i < std::labs(turns); i++) {
            double d = turns > 0 ? 0.25 : -0.25;
            turn(d);
            if (vertical_) keys.push_back(d > 0 ? "Up" : "Down");
            else keys.push_back(d > 0 ? "Right" : "Left");
        }
        // Through the target's point at the middle column (row) of the image.
        double px, py;
        if (vertical_) {
            py = (kHeight - 1) / 2.0;
            px = (target.c - target.ny * py) / target.nx;
        } else {
            px = (kWidth - 1) / 2.0;
            py = (target.c - target.nx * px) / target.ny;
        }
        const double t = theta_ * kProgramPi / 180.0;
        long moves = std::lround(std::cos(t) * px + std::sin(t) * py - rho_);
        rho_ += moves;
        for (long i = 0; i < std::labs(moves); i++) {
            if (vertical_) keys.push_back(moves > 0 ? "Right" : "Left");
            else keys.push_back(moves > 0 ? "Down" : "Up");
        }
        return keys;
    }

private:
    // The middle of the line's part inside the image, found as the program
    // finds it; for the lines of this test that part runs from border to
    // opposite border.
    void middle(double *mx, double *my) const
    {
        const double t = theta_ * kProgramPi / 180.0, s = std::sin(t), c = std::cos(t);
        if (vertical_) {
            double xt = rho_ / c, xb = (rho_ - (kHeight - 1) * s) / c;
            *mx = (xt + xb) / 2.0;
            *my = (kHeight - 1) / 2.0;
        } else {
            double yl = rho_ / s, yr = (rho_ - (kWidth - 1) * c) / s;
            *mx = (kWidth - 1) / 2.0;
            *my = (yl + yr) / 2.0;
        }
    }
    void turn(double delta)
    {
        double mx, my;
        middle(&mx, &my);
        theta_ += delta;
        const double t = theta_ * kProgramPi / 180.0;
        rho_ = std::cos(t) * mx + std::sin(t) * my;
    }

    bool vertical_ = false;
    double theta_ = 90.0, rho_ = 0.0;
};

bool isBlue(const unsigned char *p)
{
    return p[2] > 180 && p[0] < 90 && p[1] < 90;
}
bool isWhite(const unsigned char *p)
{
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}

class Lineboard : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        linkData();
    }

    // Every frame from now on shows `frame`: the frames folder holds two
    // images (a single image would be read only once), both replaced at once.
    void showFrame(const Frame &frame)
    {
        if (!shown_) {
            addFrame(frame);
            addFrame(frame);
            shown_ = true;
            return;
        }
        for (const char *name : {"f0000.png", "f0001.png"}) {
            std::string tmp = workdir() + "/next_" + name;
            ASSERT_TRUE(writePng(frame, tmp));
            fs::rename(tmp, framesdir() + "/" + name);
        }
    }

    // Starts lineboard with the console answers written ahead.
    Program &startWith(const std::string &answers)
    {
        Program &prog = start("lineboard");
        prog.write(answers);
        return prog;
    }

    // Shows the board at the position, waits for it on the screen and
    // freezes it with a left click.
    void freezePosition(int position, double step, const LineGrid &grid)
    {
        showFrame(boardFrame(position, step, grid));
        Screenshot shot;
        ASSERT_TRUE(
            waitForScreen(shot,
                          [position](const Screenshot &s) { return readFrameCode(s) == position; }))
            << "position " << position << " not shown";
        ASSERT_TRUE(x().click(320, 240));
    }

private:
    bool shown_ = false;
};

// The presses that lay each line of a position onto its grid line, without
// the Enter that stores it.
std::vector<std::vector<std::string>> fitPosition(int position, double step, const LineGrid &grid)
{
    std::vector<std::vector<std::string>> keys;
    LineModel model;
    model.start(false);
    for (int k = 0; k < grid.horizontal + grid.vertical; k++) {
        if (k > 0) model.next(k >= grid.horizontal);
        keys.push_back(model.keysOnto(gridLine(k, position, step, grid)));
    }
    return keys;
}

// Lines first to last of `keys`, each closed by Enter.
std::vector<std::string> storeLines(const std::vector<std::vector<std::string>> &keys, size_t first,
                                    size_t last)
{
    std::vector<std::string> all;
    for (size_t k = first; k <= last; k++) {
        all.insert(all.end(), keys[k].begin(), keys[k].end());
        all.push_back("Return");
    }
    return all;
}

// Five positions of the default grid. The keys come without pauses, faster
// than the window redraws: each must act on the line as it stands.
TEST_F(Lineboard, FitsTheCameraThatTheBoardWasSeenThrough)
{
    const LineGrid grid = boardLook();
    const double step = 100.0;
    showFrame(boardFrame(0, step, grid));
    // The distortion typed, every grid prompt answered with its default.
    Program &prog = startWith(std::string(kDistortionAnswers) + "\n\n\n\n\n");
    ASSERT_TRUE(waitForWindow());

    const MVParam cam = trueCamera();
    for (int position = 0; position < 5; position++) {
        SCOPED_TRACE("position " + std::to_string(position));
        freezePosition(position, step, grid);
        std::vector<std::vector<std::string>> keys = fitPosition(position, step, grid);
        size_t first = 0;
        if (position == 0) {
            // The horizontal lines stored and the first vertical one laid:
            // blue lines on the grid's horizontal lines, the white current
            // line on its first vertical line, as the camera shows them.
            ASSERT_TRUE(x().keys(storeLines(keys, 0, grid.horizontal - 1)));
            ASSERT_TRUE(x().keys(keys[grid.horizontal]));
            double trans[3][4];
            boardPose(0, step, grid, trans);
            Screenshot shot;
            bool drawn = waitForScreen(
                shot,
                [&](const Screenshot &s) {
                    for (int h = 0; h < grid.horizontal; h++)
                        for (double X : {20.0, 100.0, 180.0, 300.0}) {
                            Point2 o = projectObserved(cam, trans, X, h * grid.spacing);
                            if (!pixelNear(s, o.x, o.y, 2, isBlue)) return false;
                        }
                    for (double Y : {20.0, 120.0, 220.0}) {
                        Point2 o = projectObserved(cam, trans, 0.0, Y);
                        if (!pixelNear(s, o.x, o.y, 2, isWhite)) return false;
                    }
                    return readFrameCode(s) == 0;
                },
                30.0);
            EXPECT_TRUE(drawn) << "stored or current lines not on the grid lines";
            ASSERT_TRUE(x().keys({"Return"}));
            first = grid.horizontal + 1;
        }
        ASSERT_TRUE(x().keys(storeLines(keys, first, keys.size() - 1)));
    }

    // The fit and the intrinsic record, then the name asked for.
    ASSERT_TRUE(prog.waitForOutput("Input filename: ", 60.0)) << prog.output();
    std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_NE(std::string::npos, out.find("point_num = 315\n")) << out;
    // The fit, the intrinsic record, then the prompt.
    EXPECT_LT(out.find("point_num = 315\n"), out.find("SIZE = 640, 480\n")) << out;
    EXPECT_LT(out.find("SIZE = 640, 480\n"), out.find("Input filename: ")) << out;
    prog.write("camera_lines.dat\n");
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();

    MVParam got;
    ASSERT_EQ(0, mvParamLoad((workdir() + "/camera_lines.dat").c_str(), 1, &got)) << out;
    EXPECT_EQ(640, got.xsize);
    EXPECT_EQ(480, got.ysize);
    for (int k = 0; k < 4; k++) EXPECT_EQ(cam.dist_factor[k], got.dist_factor[k]);
    // Measured: focal lengths within 0.3 pixels, the principal point within
    // 1.3, skew 0.3 (quarter-degree turns and whole-pixel moves of the lines).
    std::printf("fitted: fx %.2f fy %.2f cx %.2f cy %.2f skew %.3f\n", got.mat[0][0], got.mat[1][1],
                got.mat[0][2], got.mat[1][2], got.mat[0][1]);
    EXPECT_NEAR(cam.mat[0][0], got.mat[0][0], 3.0);
    EXPECT_NEAR(cam.mat[1][1], got.mat[1][1], 3.0);
    EXPECT_NEAR(cam.mat[0][2], got.mat[0][2], 3.0);
    EXPECT_NEAR(cam.mat[1][2], got.mat[1][2], 3.0);
    EXPECT_NEAR(0.0, got.mat[0][1], 1.0);
    EXPECT_EQ(1.0, got.mat[2][2]);
}

// A small grid, two positions: keys before the first click do nothing (a
// position's worth of Enter and Escape among them), nor does a left press
// while lines are fitted; Escape skips a line and takes its crossings out of
// the fit, Enter on a line pushed out of the image stores nothing; answers
// that are not numbers leave a distortion factor at 0.
TEST_F(Lineboard, SkippedLinesAndLinesOutsideTheImage)
{
    const LineGrid grid = boardLook(2, 3);
    const double step = 100.0;
    showFrame(boardFrame(0, step, grid));
    Program &prog =
        startWith("\n abc xyz\n238.0 and the rest\n25.0\n0.98\n2\n3\n2\n\n\ngrid_small.dat\n");
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(x().keys({"Up", "Left", "Return", "Escape", "Return", "Return", "Escape"}));

    freezePosition(0, step, grid);
    std::vector<std::vector<std::string>> keys = fitPosition(0, step, grid);
    ASSERT_TRUE(x().keys(storeLines(keys, 0, keys.size() - 1)));

    // Position 1 without its second horizontal line; a left press on the way
    // starts nothing afresh.
    freezePosition(1, step, grid);
    keys = fitPosition(1, step, grid);
    ASSERT_TRUE(x().keys(storeLines(keys, 0, 0)));
    ASSERT_TRUE(x().click(320, 240));
    ASSERT_TRUE(x().keys({"Escape"}));
    ASSERT_TRUE(x().keys(storeLines(keys, 2, keys.size() - 2)));
    // The last line 700 pixels to the right, beyond the image: Enter keeps it
    // current and the program waits for it.
    std::vector<std::string> away(700, "Right"), back(700, "Left");
    away.push_back("Return");
    // The white current line below the frame number.
    auto line_shown = [](const Screenshot &s) {
        return findPixels(s, 0, 40, s.width, s.height, isWhite).count > 200;
    };
    ASSERT_TRUE(x().keys(away));
    Screenshot shot;
    EXPECT_TRUE(waitForScreen(shot, [&](const Screenshot &s) { return !line_shown(s); }))
        << "the line never left the image";
    // Nothing shows the Enter while the line is outside; once it is back in
    // the image (on a screen from a program that has not ended), the Enter
    // before has been handled and the line is still the current one.
    ASSERT_TRUE(x().keys(back));
    EXPECT_TRUE(waitForScreen(shot, line_shown)) << "the line did not come back";
    ASSERT_TRUE(x().keys(storeLines(keys, keys.size() - 1, keys.size() - 1)));

    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("point_num = 9\n")) << out;
    MVParam got;
    ASSERT_EQ(0, mvParamLoad((workdir() + "/grid_small.dat").c_str(), 1, &got)) << out;
    EXPECT_EQ(0.0, got.dist_factor[0]);
    EXPECT_EQ(238.0, got.dist_factor[1]);
    EXPECT_EQ(25.0, got.dist_factor[2]);
    EXPECT_EQ(0.98, got.dist_factor[3]);
}

// One position leaves every crossing in one plane, from which no camera
// matrix follows: "ddd error!!" and no file.
TEST_F(Lineboard, OnePositionGivesNoCameraAndNoFile)
{
    const LineGrid grid = boardLook(2, 3);
    showFrame(boardFrame(0, 100.0, grid));
    Program &prog = startWith(std::string(kDistortionAnswers) + "2\n3\n1\n\n\nnever.dat\n");
    ASSERT_TRUE(waitForWindow());
    freezePosition(0, 100.0, grid);
    // The lines where they start: two rows and three columns of the image.
    ASSERT_TRUE(x().keys({"Return", "Return", "Return", "Return", "Return"}));
    ASSERT_EQ(1, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("point_num = 6\nddd error!!\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("Input filename")) << out;
    EXPECT_FALSE(fs::exists(workdir() + "/never.dat"));
}

TEST_F(Lineboard, RightPressWhileFittingQuitsWithoutAFile)
{
    const LineGrid grid = boardLook();
    showFrame(boardFrame(0, 100.0, grid));
    Program &prog = startWith(std::string(kDistortionAnswers) + "\n\n\n\n\nnever.dat\n");
    ASSERT_TRUE(waitForWindow());
    freezePosition(0, 100.0, grid);
    ASSERT_TRUE(x().keys({"Up", "Up", "Return", "Left"}));
    ASSERT_TRUE(x().click(320, 240, 3));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    EXPECT_EQ(std::string::npos, prog.output().find("point_num")) << prog.output();
    EXPECT_FALSE(fs::exists(workdir() + "/never.dat"));
}

// The largest grid and number of positions pass, the prompts showing their
// defaults; the window of the frame's size at (100, 100); the live view then
// quits on a right press, without a file.
TEST_F(Lineboard, TwentySixLinesAndTenPositionsPass)
{
    showFrame(boardFrame(0, 100.0, boardLook()));
    Program &prog = startWith(std::string(kDistortionAnswers) + "13\n13\n10\n\n\nnever.dat\n");
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(0, x().run("xdotool search --name '^Camera calibration$' getwindowgeometry | "
                         "tr -s ' \\n' ' ' | grep -q 'Position: 100,100 .* Geometry: 640x480'"))
        << "no window \"Camera calibration\" of 640 x 480 at (100, 100)";
    ASSERT_TRUE(x().click(320, 240, 3));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_EQ(0u, out.find("Input center coordinates: X = "
                           "                        : Y = "
                           "Input distotion retio: F = "
                           "Input Size Adjustment factor: S = "
                           "Number of horizontal lines (7): "
                           "Number of vertical lines (9): "
                           "Number of iteration (5): "
                           "Distance among lines (40.000000): "
                           "Distance to move (100.000000): "))
        << out;
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_FALSE(fs::exists(workdir() + "/never.dat"));
}

struct Refusal {
    const char *name;
    std::string answers;
    const char *ending; // the end of the program's output
    const char *absent; // a prompt that must not be shown
    int status;         // the exit status: 1 after a refusal, 0 at the end of input
};

void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

class LineboardRefusal : public Lineboard, public ::testing::WithParamInterface<Refusal> {};

// Counts out of range and the end of input end the program before any window.
TEST_P(LineboardRefusal, EndsBeforeTheWindow)
{
    const Refusal &c = GetParam();
    showFrame(boardFrame(0, 100.0, boardLook()));
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = startWith(c.answers);
    prog.closeInput();
    ASSERT_EQ(c.status, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    std::string out = prog.output();
    std::string ending = c.ending;
    ASSERT_GE(out.size(), ending.size()) << out;
    EXPECT_EQ(ending, out.substr(out.size() - ending.size())) << out;
    EXPECT_EQ(std::string::npos, out.find(c.absent)) << out;
    EXPECT_EQ(0, windows.created()) << "a window was opened";
}

const std::string kDist = kDistortionAnswers;
INSTANTIATE_TEST_SUITE_P(
    Prompts, LineboardRefusal,
    ::testing::Values(Refusal{"FourteenAndThirteenLines", kDist + "14\n13\n", "too many lines!!\n",
                              "Number of iteration", 1},
                      Refusal{"ElevenPositions", kDist + "\n\n11\n", "too many iteration!!\n",
                              "Distance among lines", 1},
                      Refusal{"NoHorizontalLine", kDist + "0\n\n", "too few lines!!\n",
                              "Number of iteration", 1},
                      Refusal{"NegativeVerticalLines", kDist + "\n-3\n", "too few lines!!\n",
                              "Number of iteration", 1},
                      Refusal{"NoPosition", kDist + "\n\n0\n", "too few iteration!!\n",
                              "Distance among lines", 1},
                      // The rest of an overlong answer is dropped, not read as the next one.
                      Refusal{"OverlongAnswer", kDist + "13" + std::string(300, 'x') + "\n14\n",
                              "too many lines!!\n", "Number of iteration", 1},
                      Refusal{"EndOfInputAtTheDistortion", "322.5\n238.0\n",
                              "Input distotion retio: F = ", "Number of horizontal", 0},
                      Refusal{"EndOfInputAtTheGrid", kDist + "7\n",
                              "Number of vertical lines (9): ", "Image size", 0}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
