// dotboard driven as a user drives it: views of the dot board rendered through
// a known camera come from an image folder, each grabbed with a left click,
// every dot enclosed with a rubber band (press, motion, release), the fit
// started with the right button, the check views stepped with the left one,
// the console answered on standard input. The camera parameter file it writes
// is compared with the camera the views were rendered through. The command
// lines of all three calibration programs are tried here too.
#include "calib_e2e.h"

#include <MV/param.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

const std::string kLengthPrompt = "Input the length between each markers: ";
const std::string kHelpAllMarked =
    helpBlock({" Left   : Save feature position.\n", " Right  : Discard & Retry grabbing.\n"});

// Board views (tilt, its direction and spin in degrees, position in mm) with
// tilts of 30 to 42 degrees towards five directions, filling much of the
// frame, so that the distortion shows towards the edges.
const BoardView kViews[] = {
    {32, 0, 4, 0, 0, 400},     {39, 80, -6, 8, -6, 410},   {38, 207, 8, -10, 8, 390},
    {42, 301, -10, 6, 4, 420}, {37, 131, 12, -4, -8, 400},
};
const BoardView kDiscardedView = {22, 63, 30, 0, 0, 450};

double printedValue(const std::string &out, const std::string &label)
{
    size_t at = out.find(label);
    if (at == std::string::npos) return NAN;
    return std::atof(out.c_str() + at + label.size());
}

// A red pixel within 2 pixels of (px, py).
bool redNear(const Screenshot &shot, int px, int py)
{
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++) {
            const int xx = px + dx, yy = py + dy;
            if (xx < 0 || yy < 0 || xx >= shot.width || yy >= shot.height) continue;
            const unsigned char *p = shot.at(xx, yy);
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) return true;
        }
    return false;
}

class Dotboard : public CalibProgramTest {
protected:
    // Takes screenshots until the cross of the dot shows (the check view is up).
    bool waitForCheckView(const Point2 &dot, Screenshot &shot)
    {
        return waitForScreen(shot, [&](const Screenshot &s) {
            return redNear(s, int(dot.x - 8), int(dot.y));
        });
    }
};

TEST_F(Dotboard, CalibratesTheCameraFromFiveViewsAndWritesTheFile)
{
    const MVParam cam = calibTestCamera();
    const DotBoard board;
    std::vector<GrabbedView> views;
    for (const BoardView &v : kViews) views.push_back(renderGrabbedView(cam, board, v));
    show(views[0].frame);

    Program &prog = startAnswered("dotboard", "40\ncamera.dat\n");
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(prog.waitForOutput(helpStart(), 10.0)) << prog.output();

    std::vector<std::vector<Point2>> dots;
    for (size_t i = 0; i < views.size(); i++) {
        show(views[i].frame);
        dots.push_back(markView(views[i], int(i) + 1, 200));
        if (i == 1) {
            // A view marked in part and thrown away: the next one takes its number.
            const GrabbedView thrown = renderGrabbedView(cam, board, kDiscardedView);
            show(thrown.frame);
            std::string words = clickWords(1, 8, 8);
            for (int k = 0; k < 3; k++) words += bandWords(bandAround(thrown.centres, k, 0));
            ASSERT_TRUE(x().xdotool(words + clickWords(3, 8, 8)));
            ASSERT_TRUE(waitForCount(prog, helpWithFrames(), 3, 30.0)) << prog.output();
        }
    }
    for (size_t i = 0; i < views.size(); i++)
        for (size_t k = 0; k < dots[i].size(); k++) {
            EXPECT_NEAR(views[i].centres[k].x, dots[i][k].x, 0.6) << "view " << i << " dot " << k;
            EXPECT_NEAR(views[i].centres[k].y, dots[i][k].y, 0.6) << "view " << i << " dot " << k;
        }

    // The fit, then the five check views.
    ASSERT_TRUE(x().click(8, 8, 3));
    ASSERT_TRUE(prog.waitForOutput(helpChecking(5), 120.0)) << prog.output();
    Screenshot shot;
    ASSERT_TRUE(waitForCheckView(dots[0][0], shot));
    for (int k = 1; k <= 4; k++) ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_TRUE(prog.waitForOutput("\nLeft Mouse Button: Next Step.\n", 20.0)) << prog.output();
    ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_EQ(0, prog.wait(300.0)) << prog.output() << prog.errorOutput();
    const std::string out = prog.output();

    // The transcript as the program prints it.
    size_t at = expectInOrder(out, {kLengthPrompt, "Image size (x,y) = (640,480)\n", helpStart(),
                                    helpMarking(), " # 1/24\n", " # 24/24\n", kHelpAllMarked,
                                    dotListing(1, dots[0], 6), helpWithFrames()});
    at = expectInOrder(out,
                       {dotListing(2, dots[1], 6), helpWithFrames(), helpMarking(), " # 3/24\n",
                        helpWithFrames(), dotListing(3, dots[2], 6)},
                       at);
    EXPECT_EQ(std::string::npos, out.find("### No.6 ###")) << out;
    at = expectInOrder(out, {dotListing(5, dots[4], 6), helpWithFrames()}, at);
    // The distortion search: 43 progress lines, the four of the scale, the
    // factors. Its errors are the root mean square distances of the dots.
    at = expectSearchPrintout(out, at);
    expectSearchScore(out, dots, calibDistError);
    at = expectInOrder(out,
                       {helpChecking(5), "   2/5.\n", "   3/5.\n", "   4/5.\n",
                        "\nLeft Mouse Button: Next Step.\n"},
                       at);
    // The camera matrix scan: a line for each of its 101 rows, then the record.
    for (int i = -50; i <= 50; i++)
        EXPECT_EQ(1, countOf(out, "-- loop:" + std::to_string(i) + " --\n")) << i;
    expectInOrder(out, {"-- loop:50 --\n", "SIZE = 640, 480\n", "Fielname: "}, at);
    EXPECT_EQ(std::string::npos, out.find("Calibration failed.")) << out;

    const double x0 = printedValue(out, "Center X: "), y0 = printedValue(out, "       Y: ");
    const double f = printedValue(out, "Dist Factor: "), s = printedValue(out, "Size Adjust: ");
    std::printf("distortion found: centre (%.2f, %.2f) f %.2f s %.4f (true (%.1f, %.1f) %.1f)\n",
                x0, y0, f, s, cam.dist_factor[0], cam.dist_factor[1], cam.dist_factor[2]);
    // Bounds two to three times the errors measured (2.0, 1.5 and 0.8).
    EXPECT_NEAR(cam.dist_factor[0], x0, 5.0);
    EXPECT_NEAR(cam.dist_factor[1], y0, 5.0);
    EXPECT_NEAR(cam.dist_factor[2], f, 2.0);

    MVParam got;
    ASSERT_EQ(0, mvParamLoad((workdir() + "/camera.dat").c_str(), 1, &got));
    EXPECT_EQ(640, got.xsize);
    EXPECT_EQ(480, got.ysize);
    EXPECT_NEAR(x0, got.dist_factor[0], 1e-6);
    EXPECT_NEAR(s, got.dist_factor[3], 1e-6);
    // {fx, 0, cx, 0}, {0, fy, cy, 0}, {0, 0, 1, 0}
    const bool free_entry[3][4] = {{true, false, true, false},
                                   {false, true, true, false},
                                   {false, false, false, false}};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) {
            if (free_entry[r][c]) continue;
            EXPECT_EQ(r == 2 && c == 2 ? 1.0 : 0.0, got.mat[r][c]) << r << ", " << c;
        }
    std::printf("camera found: f (%.2f, %.2f) centre (%.2f, %.2f), dist (%.2f, %.2f, %.2f, %.4f)\n",
                got.mat[0][0], got.mat[1][1], got.mat[0][2], got.mat[1][2], got.dist_factor[0],
                got.dist_factor[1], got.dist_factor[2], got.dist_factor[3]);
    // The scale s of the file multiplies the focal lengths; together they must
    // match the camera's, and every pixel must look where the camera looks.
    // (Measured: 0.2 and 1.1 pixels of focal length, 1.0 and 0.5 of centre,
    // 2.4 pixels of viewing direction at worst.)
    EXPECT_NEAR(cam.mat[0][0], got.mat[0][0] * got.dist_factor[3], 6.0);
    EXPECT_NEAR(cam.mat[1][1], got.mat[1][1] * got.dist_factor[3], 6.0);
    EXPECT_NEAR(cam.mat[0][2], got.mat[0][2], 3.0);
    EXPECT_NEAR(cam.mat[1][2], got.mat[1][2], 3.0);
    double worst = 0.0;
    for (int y = 0; y <= 480; y += 40)
        for (int xp = 0; xp <= 640; xp += 40) {
            Point2 want = viewDirection(cam, xp, y), have = viewDirection(got, xp, y);
            worst = std::max(worst, 660.0 * std::hypot(want.x - have.x, want.y - have.y));
        }
    std::printf("worst viewing direction error: %.2f pixels\n", worst);
    EXPECT_LT(worst, 4.0);

    // The first check view: the first frame, a cross at every dot and the
    // fitted curves through the dots of each row.
    ASSERT_EQ(640, shot.width);
    ASSERT_EQ(480, shot.height);
    auto red = [&](int px, int py) { return redNear(shot, px, py); };
    for (int k = 0; k < 24; k++) {
        const Point2 c = dots[0][k];
        EXPECT_TRUE(red(int(c.x - 8), int(c.y))) << "no cross arm left of dot " << k;
        EXPECT_TRUE(red(int(c.x), int(c.y + 8))) << "no cross arm below dot " << k;
        if (k % 6 != 5) {
            const Point2 n = dots[0][k + 1];
            EXPECT_TRUE(red(int((c.x + n.x) / 2), int((c.y + n.y) / 2)))
                << "no curve between dots " << k << " and " << k + 1;
        }
    }
    // The frame itself under the drawing: a dot between its curves.
    const Point2 c = dots[0][7];
    const unsigned char *inside = shot.at(int(c.x + 3), int(c.y + 6));
    EXPECT_LT(inside[0], 60);
    EXPECT_LT(inside[1], 60);
}

// The same view grabbed three times cannot give the focal lengths: the fit
// fails after its scan, and no file is written.
TEST_F(Dotboard, TheSameViewThreeTimesFailsTheCalibration)
{
    const GrabbedView view = renderGrabbedView(calibTestCamera(), DotBoard(), kViews[0]);
    show(view.frame);
    Program &prog = startAnswered("dotboard", "40\ncamera.dat\n");
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(prog.waitForOutput(helpStart(), 10.0)) << prog.output();
    for (int i = 0; i < 3; i++) markView(view, i + 1, 200);

    ASSERT_TRUE(x().click(8, 8, 3));
    ASSERT_TRUE(prog.waitForOutput(helpChecking(3), 120.0)) << prog.output();
    ASSERT_TRUE(x().xdotool(clickWords(1, 8, 8) + clickWords(1, 8, 8) + clickWords(1, 8, 8)));
    EXPECT_EQ(1, prog.wait(300.0)) << prog.output();
    const std::string out = prog.output();
    expectInOrder(out, {helpChecking(3), "-- loop:-50 --\n", "-- loop:50 --\n",
                        "Calibration failed.\n"});
    EXPECT_EQ(std::string::npos, out.find("F = (")) << out;
    EXPECT_EQ(std::string::npos, out.find("Fielname: ")) << out;
    EXPECT_TRUE(fs::is_empty(workdir()));
}

} // namespace

namespace {

// One frame marked by hand in every way the marking allows, with the threshold
// keys first; the single frame gets its check view and no camera matrix.
TEST_F(Dotboard, OneFrameMarkedEveryWayEndsWithoutAFile)
{
    const MVParam cam = calibTestCamera();
    const GrabbedView view = renderGrabbedView(cam, DotBoard(), {32, 321, 5, 0, 0, 400});
    show(view.frame);

    Program &prog = startAnswered("dotboard", "40\n200\n300\n-7\n200\nabc\n");
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(prog.waitForOutput(helpStart(), 10.0)) << prog.output();

    // The threshold starts at 200. Twelve presses of '2' from 200 stop at
    // 255; typed 300 is 255, -7 is 0; '1', '1', '2' from 200 give 195, and an
    // answer that is no number keeps it.
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(prog.waitForOutput("Enter new threshold value (now = 200): \n", 10.0));
    ASSERT_TRUE(x().key("2 2 2 2 2 2 2 2 2 2 2 2 t"));
    ASSERT_TRUE(prog.waitForOutput("Enter new threshold value (now = 255): \n", 10.0));
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForCount(prog, "Enter new threshold value (now = 255): \n", 2, 10.0));
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(prog.waitForOutput("Enter new threshold value (now = 0): \n", 10.0));
    ASSERT_TRUE(x().key("1 1 2 t"));
    ASSERT_TRUE(prog.waitForOutput("Enter new threshold value (now = 195): \n", 10.0));
    ASSERT_TRUE(x().key("2"));
    ASSERT_TRUE(prog.waitForOutput("Enter new threshold value (now = 195): \n", 10.0));

    // Dot 0: a band dragged from inside out of the window, clamped to the frame.
    ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_TRUE(prog.waitForOutput(helpMarking(), 10.0));
    const Band around = bandAround(view.centres, 0, 2);
    const Band outward{around.x0, around.y0, -40, -40};
    char words[200];
    std::snprintf(words, sizeof words,
                  "mousemove --window $W %d %d mousedown 1 mousemove --window $W 0 0 "
                  "mousemove_relative -- -40 -40",
                  outward.x0, outward.y0);
    ASSERT_TRUE(x().xdotool(words));
    // While the band is open it shows the band binarised: the dot white, the
    // paper black, the frame beyond the band as it is.
    const Point2 c0 = view.centres[0], c7 = view.centres[7];
    Screenshot shot;
    ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) {
        return s.at(1, 1)[0] == 0 && s.at(1, 1)[1] == 0;
    })) << "no binarised band";
    const unsigned char *dot = shot.at(int(c0.x), int(c0.y));
    EXPECT_EQ(255, dot[0]);
    EXPECT_EQ(255, dot[1]);
    EXPECT_EQ(255, dot[2]);
    const unsigned char *paper = shot.at(int(c0.x) + 18, int(c0.y));
    EXPECT_EQ(0, paper[0] | paper[1] | paper[2]);
    const unsigned char *beyond = shot.at(outward.x0 + 3, int(c0.y)); // paper outside the band
    EXPECT_GT(beyond[0], 200);
    const unsigned char *other = shot.at(int(c7.x), int(c7.y)); // dot 7, outside the band
    EXPECT_LT(other[0], 60);
    ASSERT_TRUE(x().xdotool("mouseup 1"));
    ASSERT_TRUE(prog.waitForOutput(" # 1/24\n", 10.0));

    std::vector<Point2> dots(24);
    ASSERT_TRUE(bandDot(view.frame, outward, 200, &dots[0]));
    // Dot 1: a click on one of its dark pixels stores that pixel; a click on
    // the paper stores nothing.
    const int px = int(std::lround(view.centres[1].x)), py = int(std::lround(view.centres[1].y));
    dots[1] = Point2{double(px), double(py)};
    const Point2 between{(view.centres[1].x + view.centres[2].x) / 2,
                         (view.centres[1].y + view.centres[2].y) / 2};
    std::string clicks = clickWords(1, px, py) + clickWords(1, int(between.x), int(between.y));
    for (int k = 2; k < 24; k++) {
        const Band band = bandAround(view.centres, k, (k + 1) % 4);
        ASSERT_TRUE(bandDot(view.frame, band, 200, &dots[k]));
        clicks += bandWords(band);
    }
    // After the last dot a press opens no band; the release keeps the frame.
    clicks += bandWords(bandAround(view.centres, 5, 0));
    ASSERT_TRUE(x().xdotool(clicks));
    ASSERT_TRUE(prog.waitForOutput(dotListing(1, dots, 6), 30.0)) << prog.output();

    ASSERT_TRUE(x().click(8, 8, 3));
    ASSERT_TRUE(prog.waitForOutput(helpChecking(1), 60.0)) << prog.output();
    ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();

    const std::string out = prog.output();
    expectInOrder(out, {helpMarking(), " # 1/24\n", " # 2/24\n", " # 2/24\n", " # 3/24\n",
                        " # 24/24\n", kHelpAllMarked, dotListing(1, dots, 6), helpWithFrames(),
                        "Size Adjust: ", helpChecking(1)});
    EXPECT_EQ(std::string::npos, out.find(" # 25/24")) << out;
    EXPECT_EQ(std::string::npos, out.find("-- loop:")) << out;
    EXPECT_EQ(std::string::npos, out.find("Fielname: ")) << out;
    EXPECT_TRUE(fs::is_empty(workdir()));
}

// Answers at the spacing prompt: anything but a positive number is asked for
// again; the end of input ends the program before any window.
struct SpacingCase {
    const char *name;
    const char *input;
    int prompts;
    int complaints;
    bool runs;
};

void PrintTo(const SpacingCase &c, std::ostream *os)
{
    *os << c.name;
}

class DotboardSpacing : public CalibProgramTest,
                        public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(DotboardSpacing, AsksUntilAPositiveNumber)
{
    const SpacingCase &c = GetParam();
    show(makeFrame(640, 480, gray(180)));
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = startAnswered("dotboard", c.input);
    if (c.runs) {
        ASSERT_TRUE(waitForWindow());
        ASSERT_TRUE(x().click(100, 100, 3));
    }
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_EQ(c.prompts, countOf(out, kLengthPrompt)) << out;
    EXPECT_EQ(c.complaints, countOf(out, "The length must be a positive number.\n")) << out;
    EXPECT_EQ(c.runs, out.find("Image size (x,y) = (640,480)\n") != std::string::npos) << out;
    if (!c.runs) {
        EXPECT_NE(std::string::npos, out.find("No length given.\n")) << out;
        EXPECT_EQ(0, windows.created()) << "a window was opened";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DotboardSpacing,
    ::testing::Values(SpacingCase{"words_and_non_positive", "abc\n-3\n0\n\n40 mm\n", 4, 3, true},
                      SpacingCase{"not_finite", "nan\ninf\n1e999\n12.5\n", 4, 3, true},
                      SpacingCase{"end_after_a_word", "abc\n", 2, 1, false},
                      SpacingCase{"no_input", "", 1, 0, false}),
    [](const ::testing::TestParamInfo<SpacingCase> &info) { return info.param.name; });

// The answer at "Fielname: " after a calibration of two views.
struct FileNameCase {
    const char *name;
    std::string answer;
    std::string written; // the file that must exist afterwards ("": none)
    const char *message; // printed after the prompt (nullptr: nothing)
    int status;          // the exit status
};

void PrintTo(const FileNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class DotboardFileName : public CalibProgramTest,
                         public ::testing::WithParamInterface<FileNameCase> {};

TEST_P(DotboardFileName, WritesTheFileOnlyUnderAWholeName)
{
    const FileNameCase &c = GetParam();
    const MVParam cam = calibTestCamera();
    const GrabbedView views[2] = {renderGrabbedView(cam, DotBoard(), {32, 18, 0, 0, 0, 400}),
                                  renderGrabbedView(cam, DotBoard(), {38, 247, 8, 0, 0, 410})};
    ASSERT_NO_FATAL_FAILURE(calibrateTwoViews(views, "40\n" + c.answer));
    Program &prog = program();
    ASSERT_EQ(c.status, prog.wait(300.0)) << prog.output() << prog.errorOutput();

    const std::string out = prog.output();
    const size_t prompt = out.find("Fielname: ");
    ASSERT_NE(std::string::npos, prompt) << out;
    if (c.message) {
        EXPECT_NE(std::string::npos, out.find(c.message, prompt)) << out;
    } else {
        EXPECT_EQ(out.size(), prompt + 10) << out;
    }
    std::vector<std::string> files;
    for (const auto &e : fs::directory_iterator(workdir())) files.push_back(e.path().filename());
    if (c.written.empty()) {
        EXPECT_TRUE(files.empty()) << files.size() << " files, first " << files[0];
    } else {
        ASSERT_EQ(1u, files.size());
        EXPECT_EQ(c.written, files[0]);
        MVParam got;
        EXPECT_EQ(0, mvParamLoad((workdir() + "/" + c.written).c_str(), 1, &got));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DotboardFileName,
    ::testing::Values(
        FileNameCase{"end_of_input", "", "", nullptr, 0},
        FileNameCase{"longest_name", std::string(255, 'n') + "\n", std::string(255, 'n'), nullptr,
                     0},
        FileNameCase{"name_too_long", std::string(300, 'n') + "\n", "",
                     "The file name is longer than 255 characters: no file written.\n", 1},
        FileNameCase{"unwritable", "no_such_folder/camera.dat\n", "",
                     "Camera parameter save error !!\n", 1}),
    [](const ::testing::TestParamInfo<FileNameCase> &info) { return info.param.name; });

// The video configuration holds the command line's arguments, a blank before
// each, in at most 511 characters for dotboard and 255 for lenswarp; a longer
// command line is refused. lenswarp_ds does not read its command line. A
// program that runs opens its window "Calib distotion param" and quits at a
// right click before any grab (dotboard also at the Escape key, at once).
struct CommandLineCase {
    const char *name;
    const char *program;
    std::vector<std::string> args;
    int capacity;
    bool runs;
    bool escape = false; // ends with the Escape key instead of a right click
};

void PrintTo(const CommandLineCase &c, std::ostream *os)
{
    *os << c.name;
}

class CalibCommandLine : public CalibProgramTest,
                         public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CalibCommandLine, FitsTheVideoConfigurationOrIsRefused)
{
    const CommandLineCase &c = GetParam();
    show(makeFrame(640, 480, gray(180)));
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = startAnswered(c.program, "40\n", c.args);
    if (c.runs) {
        ASSERT_TRUE(waitForWindow());
        EXPECT_EQ(0, x().run("xdotool search --onlyvisible --name '^Calib distotion param$' "
                             ">/dev/null"));
        ASSERT_TRUE(c.escape ? x().key("Escape") : x().click(100, 100, 3));
    }
    ASSERT_EQ(c.runs ? 0 : 1, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    const std::string out = prog.output();
    const std::string refusal =
        "The command line is too long for the video configuration (at most " +
        std::to_string(c.capacity) + " characters).\n";
    EXPECT_EQ(c.runs ? 0 : 1, countOf(out, refusal)) << out;
    EXPECT_EQ(c.runs, out.find("Image size (x,y) = (640,480)\n") != std::string::npos) << out;
    if (c.runs) {
        const size_t help = out.find(helpStart());
        ASSERT_NE(std::string::npos, help) << out;
        EXPECT_EQ(out.size(), help + helpStart().size()) << "printed after the help:\n" << out;
    } else {
        EXPECT_EQ(0, windows.created()) << "a window was opened";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CalibCommandLine,
    ::testing::Values(
        CommandLineCase{"dotboard_without_arguments", "dotboard", {}, 511, true},
        CommandLineCase{
            "dotboard_two_arguments", "dotboard", {"-dev=0", "-size=640x480"}, 511, true, true},
        CommandLineCase{"dotboard_just_fits",
                        "dotboard",
                        {std::string(255, 'a'), std::string(254, 'b')},
                        511,
                        true},
        CommandLineCase{"dotboard_one_too_many",
                        "dotboard",
                        {std::string(255, 'a'), std::string(255, 'b')},
                        511,
                        false},
        CommandLineCase{"lenswarp_just_fits", "lenswarp", {std::string(254, 'a')}, 255, true},
        CommandLineCase{"lenswarp_one_too_many", "lenswarp", {std::string(255, 'a')}, 255, false},
        CommandLineCase{
            "lenswarp_ds_ignores_it", "lenswarp_ds", {std::string(1000, 'a')}, 255, true}),
    [](const ::testing::TestParamInfo<CommandLineCase> &info) { return info.param.name; });

} // namespace
