// glyphgrab runs as a user runs it: from a folder holding Data/, on frames from
// image files, with clicks and keys sent through xdotool and its console
// answers on standard input. The outline in the screenshots is checked against
// the detection of the same frame, and the pattern file it writes must let the
// detection identify the new marker wherever it is seen.
#include "core_state.h"
#include "e2e_fixture.h"
#include "frame_render.h"
#include "pose_fixture.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <MV/mv.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

const Color kDesk = bgr(196, 204, 210);

// A picture none of the shipped patterns holds: a fir tree with a stone at
// its foot. Its dark cells keep clear of the picture's edge, so they never
// join the border.
Picture treePicture()
{
    return pictureFromMask({
        "................",
        "................",
        ".......##.......",
        "......####......",
        ".....######.....",
        "....########....",
        "......####......",
        ".....######.....",
        "....########....",
        "...##########...",
        ".......##.......",
        ".......##.......",
        "..###..##.......",
        "..###..##.......",
        "................",
        "................",
    });
}

// Another one, for a second marker of the same size: a hook.
Picture hookPicture()
{
    return pictureFromMask({
        "................",
        "................",
        "....#######.....",
        "....#######.....",
        "....##...##.....",
        "....##...##.....",
        ".........##.....",
        ".........##.....",
        ".........##.....",
        "...##....##.....",
        "...##....##.....",
        "...#########....",
        "....#######.....",
        "................",
        "................",
        "................",
    });
}

// A marker drawn pixel by pixel, upright: 32 x 32 cells of `scale` pixels,
// the border 8 cells wide, the picture in the middle 16 x 16 cells. Two such
// markers have exactly the same dark area.
void drawFlatMarker(Frame &frame, int x0, int y0, const Picture &picture, int scale)
{
    fillRect(frame, x0 - 12, y0 - 12, x0 + 32 * scale + 11, y0 + 32 * scale + 11, kWhite);
    fillRect(frame, x0, y0, x0 + 32 * scale - 1, y0 + 32 * scale - 1, kBlack);
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            const unsigned char *p = picture.at(c, r);
            fillRect(frame, x0 + (8 + c) * scale, y0 + (8 + r) * scale, x0 + (9 + c) * scale - 1,
                     y0 + (9 + r) * scale - 1, bgr(p[0], p[1], p[2]));
        }
}

// A marker drawn the same way with a plain white inside and a border of the
// given colour, straight on the frame without a light surround.
void drawPlainMarker(Frame &frame, int x0, int y0, Color border, int scale)
{
    fillRect(frame, x0, y0, x0 + 32 * scale - 1, y0 + 32 * scale - 1, border);
    fillRect(frame, x0 + 8 * scale, y0 + 8 * scale, x0 + 24 * scale - 1, y0 + 24 * scale - 1,
             kWhite);
}

Frame markerFrame(const Picture &picture, const double trans[3][4])
{
    Frame frame = makeFrame(640, 480, kDesk);
    renderSampleMarker(frame, picture, trans);
    addNoise(frame, 3, 21u);
    return frame;
}

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The outline's colours exactly: pure green and pure red.
bool isGreen(const unsigned char *p)
{
    return p[0] == 0 && p[1] == 255 && p[2] == 0;
}
bool isRed(const unsigned char *p)
{
    return p[0] == 255 && p[1] == 0 && p[2] == 0;
}

int countPixels(const Screenshot &shot, const std::function<bool(const unsigned char *)> &want)
{
    int n = 0;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++)
            if (want(shot.at(x, y))) n++;
    return n;
}

// The corners (observed, as on the screen) of the marker glyphgrab offers in
// the frame: the largest square the detection finds, the first of equals.
// Detection runs here as in the program, through the shipped camera.
bool offeredCorners(const Frame &frame, Point2 corners[4], int *index = nullptr,
                    int threshold = 100)
{
    CoreStateGuard guard;
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    MVMarkerInfo *info;
    int num;
    if (mvDetectMarker(frame.data(), threshold, &info, &num) < 0) return false;
    int best = -1;
    for (int i = 0; i < num; i++)
        if (info[i].area > (best < 0 ? 0 : info[best].area)) best = i;
    if (best < 0) return false;
    for (int k = 0; k < 4; k++)
        idealToObserved(cam.dist_factor, info[best].vertex[k][0], info[best].vertex[k][1],
                        &corners[k].x, &corners[k].y);
    if (index) *index = best;
    return true;
}

// Green from corner 0 to 1 and from 3 to 0, red from 1 to 2 and from 2 to 3.
bool outlineShown(const Screenshot &shot, const Point2 c[4])
{
    for (int e = 0; e < 4; e++) {
        const Point2 a = c[e], b = c[(e + 1) % 4];
        const bool green = e == 0 || e == 3;
        for (double u : {0.25, 0.5, 0.75}) {
            Point2 p{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
            if (!pixelNear(shot, p.x, p.y, 2, green ? isGreen : isRed)) return false;
        }
    }
    return true;
}

// The outline's width: pixels of the edge's colour across the middle of each
// edge, counted along a column for a flat edge and along a row for a steep one.
std::vector<int> edgeWidths(const Screenshot &shot, const Point2 c[4])
{
    std::vector<int> widths;
    for (int e = 0; e < 4; e++) {
        const Point2 a = c[e], b = c[(e + 1) % 4];
        auto want = (e == 0 || e == 3) ? isGreen : isRed;
        const int mx = static_cast<int>(std::lround((a.x + b.x) / 2));
        const int my = static_cast<int>(std::lround((a.y + b.y) / 2));
        const bool flat = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
        int n = 0;
        for (int d = -6; d <= 6; d++) {
            const int x = flat ? mx : mx + d, y = flat ? my + d : my;
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && want(shot.at(x, y))) n++;
        }
        widths.push_back(n);
    }
    return widths;
}

class Glyphgrab : public ProgramTest {
protected:
    // Starts glyphgrab on the frames with Data/ as shipped, answering the
    // camera prompt with an empty line.
    Program &startOn(const std::vector<Frame> &frames)
    {
        linkData();
        for (const Frame &f : frames) addFrame(f);
        Program &prog = start("glyphgrab");
        prog.write("\n");
        return prog;
    }
    Program &startOn(const Frame &frame) { return startOn(std::vector<Frame>{frame}); }
    // The same on the frame as frames 1 and 2 in turn, numbered, so that the
    // screen shows when a frame is new (waitForFreshFrame).
    Program &startOnNumbered(const Frame &frame)
    {
        Frame one = frame, two = frame;
        stampFrameCode(one, 1);
        stampFrameCode(two, 2);
        return startOn({one, two});
    }
    bool waitForOutline(const Point2 c[4])
    {
        Screenshot shot;
        return waitForScreen(shot, [c](const Screenshot &s) { return outlineShown(s, c); });
    }
    // A press of `button` answered with `answer` at the prompt it brings.
    void answerClick(Program &prog, int button, const std::string &prompt,
                     const std::string &answer)
    {
        const int seen = countOf(prog.output(), prompt);
        ASSERT_TRUE(x().click(320, 240, button));
        ASSERT_TRUE(waitForCount(prog, prompt, seen + 1)) << prog.output();
        prog.write(answer);
    }
    void answerKey(Program &prog, const std::string &key, const std::string &prompt,
                   const std::string &answer)
    {
        const int seen = countOf(prog.output(), prompt);
        ASSERT_TRUE(x().key(key));
        ASSERT_TRUE(waitForCount(prog, prompt, seen + 1)) << prog.output();
        prog.write(answer);
    }
};

const char kNamePrompt[] = "Enter filename: ";
const char kThresholdPrompt[] = "Enter new threshold value (default = 100): ";

// Pose of a view of the marker: tilted by (ax, ay), turned by az about its
// normal, moved to (tx, ty, tz).
struct View {
    double ax, ay, az, tx, ty, tz;
};

TEST_F(Glyphgrab, OutlinedMarkerSavedAndIdentifiedInEveryTurn)
{
    const Picture tree = treePicture();
    double save_pose[3][4];
    facingPose(18.0, -12.0, 8.0, 10.0, 5.0, 330.0, save_pose);
    Frame frame = markerFrame(tree, save_pose);
    Point2 corners[4];
    ASSERT_TRUE(offeredCorners(frame, corners));

    Program &prog = startOn(frame);
    ASSERT_TRUE(waitForWindow());
    EXPECT_TRUE(waitForOutline(corners)) << "no green and red outline on the marker";
    answerClick(prog, 1, kNamePrompt, "tree.patt\n");
    ASSERT_TRUE(x().key("Escape"));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_EQ(0u, out.find("Enter camera parameter filename(Data/camera_para.dat): ")) << out;
    // The frame size, then the camera rescaled to it.
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_LT(out.find("Image size (x,y) = (640,480)\n"), out.find("SIZE = 640, 480\n")) << out;
    EXPECT_NE(std::string::npos, out.find("Enter filename:   Saved\n")) << out;

    // The saved pattern identifies the marker, turned to each side and
    // tilted, in the orientation it had when saved.
    CoreStateGuard guard;
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    int id = mvLoadPatt((workdir() + "/tree.patt").c_str());
    ASSERT_GE(id, 0);
    const View views[] = {{18, -12, 8, 10, 5, 330},
                          {-25, 10, 90, -30, 20, 420},
                          {15, 25, 180, 40, -25, 380},
                          {30, -20, 270, 0, 10, 460},
                          {-10, -30, 135, 25, 30, 350}};
    double first_offset = 0.0;
    for (size_t v = 0; v < sizeof views / sizeof views[0]; v++) {
        const View &w = views[v];
        SCOPED_TRACE("turn " + std::to_string(w.az));
        double trans[3][4];
        facingPose(w.ax, w.ay, w.az, w.tx, w.ty, w.tz, trans);
        Frame view = markerFrame(tree, trans);
        MVMarkerInfo *info;
        int num;
        ASSERT_EQ(0, mvDetectMarkerLite(view.data(), 100, &info, &num));
        ASSERT_EQ(1, num);
        EXPECT_EQ(id, info[0].id);
        // Measured 0.95 to 1.0.
        EXPECT_GT(info[0].cf, 0.9);
        // The pose from the pattern's orientation differs from the rendered
        // pose by one and the same turn about the normal in every view.
        double center[2] = {0.0, 0.0}, found[3][4];
        ASSERT_GE(mvGetTransMat(&info[0], center, 80.0, found), 0.0);
        double r_true[3][3], r_found[3][3];
        posefix::rotOf(trans, r_true);
        posefix::rotOf(found, r_found);
        double c = 0.0, s = 0.0;
        for (int k = 0; k < 3; k++) {
            c += r_true[k][0] * r_found[k][0];
            s += r_true[k][1] * r_found[k][0];
        }
        double offset = std::atan2(s, c) * 180.0 / posefix::kPi;
        if (v == 0) {
            first_offset = offset;
            EXPECT_NEAR(0.0, std::remainder(offset, 90.0), 5.0);
        }
        EXPECT_NEAR(0.0, std::remainder(offset - first_offset, 360.0), 5.0);
    }
    mvFreePatt(id);
}

TEST_F(Glyphgrab, FrameWithoutMarkersShowsNoOutlineAndAClickAsksNothing)
{
    Frame frame = makeFrame(640, 480, kDesk);
    addNoise(frame, 3, 5u);
    Program &prog = startOn(frame);
    ASSERT_TRUE(waitForWindow());
    Screenshot shot;
    ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) {
        const unsigned char *p = s.at(400, 300);
        return std::abs(p[0] - 210) < 12 && std::abs(p[2] - 196) < 12;
    }));
    EXPECT_EQ(0, countPixels(shot, isGreen));
    EXPECT_EQ(0, countPixels(shot, isRed));
    ASSERT_TRUE(x().click(320, 240));
    ASSERT_TRUE(x().key("Escape"));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    EXPECT_EQ(std::string::npos, prog.output().find(kNamePrompt)) << prog.output();
}

struct Layout {
    const char *name;
    struct Placed {
        int x0, y0, scale;
        bool tree; // else the hook
    } markers[2];
};

void PrintTo(const Layout &c, std::ostream *os)
{
    *os << c.name;
}

class GlyphgrabOffer : public Glyphgrab, public ::testing::WithParamInterface<Layout> {};

// The largest marker is outlined, 2 pixels wide, and saved, wherever it lies
// in the detection's array; of equal ones, the first.
TEST_P(GlyphgrabOffer, LargestMarkerOutlinedAndSaved)
{
    const Layout &c = GetParam();
    Frame frame = makeFrame(640, 480, kDesk);
    for (const Layout::Placed &m : c.markers)
        drawFlatMarker(frame, m.x0, m.y0, m.tree ? treePicture() : hookPicture(), m.scale);

    // What the detection of this frame finds, and the pattern files of both
    // markers as the pattern writer makes them.
    Point2 corners[4];
    int offered = -1;
    ASSERT_TRUE(offeredCorners(frame, corners, &offered));
    std::string files[2];
    {
        CoreStateGuard guard;
        MVParam cam = sampleCamera();
        mvInitCparam(&cam);
        MVMarkerInfo *info;
        int num;
        ASSERT_EQ(0, mvDetectMarker(frame.data(), 100, &info, &num));
        ASSERT_EQ(2, num);
        // The case's layout: equal markers, or the larger one second.
        if (c.markers[0].scale == c.markers[1].scale) {
            ASSERT_EQ(info[0].area, info[1].area);
            ASSERT_EQ(0, offered);
        } else {
            ASSERT_LT(info[0].area, info[1].area);
            ASSERT_EQ(1, offered);
        }
        for (int i = 0; i < 2; i++) {
            files[i] = workdir() + "/marker" + std::to_string(i) + ".patt";
            ASSERT_EQ(0, mvSavePatt(frame.data(), &info[i], files[i].c_str()));
        }
    }
    ASSERT_NE(readText(files[0]), readText(files[1]));

    Program &prog = startOn(frame);
    ASSERT_TRUE(waitForWindow());
    Screenshot shot;
    EXPECT_TRUE(waitForScreen(shot, [&](const Screenshot &s) { return outlineShown(s, corners); }));
    EXPECT_EQ(std::vector<int>({2, 2, 2, 2}), edgeWidths(shot, corners));
    answerClick(prog, 1, kNamePrompt, "offered.patt\n");
    ASSERT_TRUE(x().key("Escape"));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    EXPECT_EQ(readText(files[offered]), readText(workdir() + "/offered.patt"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GlyphgrabOffer,
    ::testing::Values(Layout{"TwoEqual", {{60, 150, 5, true}, {400, 150, 5, false}}},
                      Layout{"LargerOneSecond", {{80, 60, 4, true}, {300, 200, 7, false}}}),
    [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

struct ThresholdStep {
    bool by_key;        // 't', else the middle button
    const char *answer; // typed at the prompt
    bool outlined;      // the marker found at the threshold that follows
};

struct ThresholdCase {
    const char *name;
    Color border, desk;
    std::vector<ThresholdStep> steps;
};

void PrintTo(const ThresholdCase &c, std::ostream *os)
{
    *os << c.name;
}

class GlyphgrabThreshold : public Glyphgrab, public ::testing::WithParamInterface<ThresholdCase> {};

// 't' and the middle button ask for the threshold, which starts at 100; an
// answer that is not a number keeps it, the rest of an answer's line is
// dropped, one outside 0 to 255 is used as typed; other keys do nothing, nor
// does the release of a button (each click asks once). A marker whose border is dark at exactly one
// threshold shows which one the frames are detected at.
TEST_P(GlyphgrabThreshold, PromptsFromTheKeyAndTheMiddleButton)
{
    const ThresholdCase &c = GetParam();
    Frame frame = makeFrame(640, 480, c.desk);
    drawPlainMarker(frame, 200, 100, c.border, 7);
    Frame stamped = frame;
    stampFrameCode(stamped, 1);
    Point2 corners[4];
    ASSERT_TRUE(offeredCorners(stamped, corners));

    Program &prog = startOnNumbered(frame);
    ASSERT_TRUE(waitForWindow());
    auto plain = [](const Screenshot &s) {
        return countPixels(s, isGreen) == 0 && countPixels(s, isRed) == 0;
    };
    ASSERT_TRUE(waitForOutline(corners)) << "no outline at the first threshold";
    ASSERT_TRUE(x().keys({"x", "space", "Return"}));
    for (const ThresholdStep &step : c.steps) {
        SCOPED_TRACE(step.answer);
        // What the detection makes of the frame at that value.
        Point2 at[4];
        const int value = std::atoi(step.answer);
        if (std::isdigit(static_cast<unsigned char>(step.answer[0])) || step.answer[0] == '-') {
            ASSERT_EQ(step.outlined, offeredCorners(stamped, at, nullptr, value));
        }
        if (step.by_key) answerKey(prog, "t", kThresholdPrompt, step.answer);
        else answerClick(prog, 2, kThresholdPrompt, step.answer);
        Screenshot shot;
        ASSERT_TRUE(waitForFreshFrame(shot));
        if (step.outlined) EXPECT_TRUE(outlineShown(shot, corners));
        else EXPECT_TRUE(plain(shot));
    }
    ASSERT_TRUE(x().click(320, 240, 3));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    EXPECT_EQ(int(c.steps.size()), countOf(prog.output(), kThresholdPrompt + std::string("\n")))
        << prog.output();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GlyphgrabThreshold,
    ::testing::Values(
        // Border and desk one step apart: the border is dark from 100 on, the
        // desk from 101 on, when the marker is lost in it.
        ThresholdCase{"AtOneHundredOnly",
                      gray(100),
                      gray(101),
                      {{true, "99 100\n", false},
                       {false, "abc 5\n", false},
                       {true, "101\n", false},
                       {false, "100\n", true}}},
        // A black border is dark at 0 but not below.
        ThresholdCase{"BelowTheRange",
                      kBlack,
                      kDesk,
                      {{true, "-1\n", false}, {false, "0\n", true}, {true, "x\n", true}}}),
    [](const ::testing::TestParamInfo<ThresholdCase> &info) {
        return std::string(info.param.name);
    });

// The name prompt: an empty answer saves nothing and prints nothing more; a
// file that cannot be written gives "ERROR!!" and the program goes on, as it
// does after the end of input.
TEST_F(Glyphgrab, FileNameAnswers)
{
    double pose[3][4];
    facingPose(-15.0, 10.0, 30.0, 0.0, 0.0, 360.0, pose);
    Frame frame = markerFrame(treePicture(), pose);
    Point2 corners[4];
    ASSERT_TRUE(offeredCorners(frame, corners));

    Program &prog = startOnNumbered(frame);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForOutline(corners));
    answerClick(prog, 1, kNamePrompt, "\n");
    answerClick(prog, 1, kNamePrompt, "no/such/folder.patt\n");
    answerClick(prog, 1, kNamePrompt, "kept.patt and more\n");
    const int seen = countOf(prog.output(), kNamePrompt);
    prog.closeInput();
    ASSERT_TRUE(x().click(320, 240));
    ASSERT_TRUE(waitForCount(prog, kNamePrompt, seen + 1));
    // A frame drawn after the answer: the end of input did not end it.
    Screenshot shot;
    ASSERT_TRUE(waitForFreshFrame(shot));
    ASSERT_TRUE(x().key("Escape"));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    std::string out = prog.output();
    const std::string want = "Enter filename: Enter filename: ERROR!!\nEnter filename:   Saved\n"
                             "Enter filename: ";
    ASSERT_GE(out.size(), want.size()) << out;
    EXPECT_EQ(want, out.substr(out.size() - want.size())) << out;
    EXPECT_TRUE(fs::exists(workdir() + "/kept.patt"));
}

struct CameraAnswer {
    const char *name;
    const char *answer;
    const char *data_as; // the shipped camera file, copied under this name
    bool window;
    const char *ending; // the end of the output when there is no window
    int status;         // the exit status when there is no window
};

void PrintTo(const CameraAnswer &c, std::ostream *os)
{
    *os << c.name;
}

class GlyphgrabCamera : public Glyphgrab, public ::testing::WithParamInterface<CameraAnswer> {};

// A blank answer loads Data/camera_para.dat, a line of two words the file of
// the first; a missing file and the end of input end the program.
TEST_P(GlyphgrabCamera, Prompt)
{
    const CameraAnswer &c = GetParam();
    copyData({"camera_para.dat"});
    fs::copy_file(fs::path(MV_SOURCE_DIR) / "bin" / "Data" / "camera_para.dat",
                  fs::path(workdir()) / "Data" / c.data_as);
    addFrame(makeFrame(640, 480, kDesk));
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = start("glyphgrab");
    prog.write(c.answer);
    prog.closeInput();
    if (c.window) {
        ASSERT_TRUE(waitForWindow());
        ASSERT_TRUE(x().key("Escape"));
        ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
        EXPECT_NE(std::string::npos, prog.output().find("Image size (x,y) = (640,480)\n"));
        return;
    }
    ASSERT_EQ(c.status, prog.wait(30.0)) << prog.errorOutput();
    std::string out = prog.output(), ending = c.ending;
    ASSERT_GE(out.size(), ending.size()) << out;
    EXPECT_EQ(ending, out.substr(out.size() - ending.size())) << out;
    EXPECT_EQ(0, windows.created()) << "a window was opened";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GlyphgrabCamera,
    ::testing::Values(CameraAnswer{"BlankLine", "  \n", "camera_para.dat", true, "", 0},
                      CameraAnswer{"TwoWords", "Data/webcam.dat Data/camera_para.dat\n",
                                   "webcam.dat", true, "", 0},
                      CameraAnswer{"MissingFile", "Data/none.dat\n", "camera_para.dat", false,
                                   "(Data/camera_para.dat): Parameter load error !!\n", 1},
                      CameraAnswer{"EndOfInput", "", "camera_para.dat", false,
                                   "Enter camera parameter filename(Data/camera_para.dat): ", 0}),
    [](const ::testing::TestParamInfo<CameraAnswer> &info) {
        return std::string(info.param.name);
    });

} // namespace
