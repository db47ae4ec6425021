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

#include <cmath>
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

bool isGreen(const unsigned char *p)
{
    return p[1] > 200 && p[0] < 80 && p[2] < 80;
}
bool isRed(const unsigned char *p)
{
    return p[0] > 200 && p[1] < 80 && p[2] < 80;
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
bool offeredCorners(const Frame &frame, Point2 corners[4], int *index = nullptr)
{
    CoreStateGuard guard;
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    MVMarkerInfo *info;
    int num;
    if (mvDetectMarker(frame.data(), 100, &info, &num) < 0) return false;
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

// Occurrences of `text` in `out`.
size_t count(const std::string &out, const std::string &text)
{
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
    return n;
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
    // Waits until the program has printed `text` n times.
    bool waitForCount(Program &prog, const std::string &text, size_t n)
    {
        return prog.waitForOutputWhere(
            [&](const std::string &out) { return count(out, text) >= n; }, 30.0);
    }
    // A press of `button` answered with `answer` at the prompt it brings.
    void answerClick(Program &prog, int button, const std::string &prompt,
                     const std::string &answer)
    {
        size_t seen = count(prog.output(), prompt);
        ASSERT_TRUE(x().click(320, 240, button));
        ASSERT_TRUE(waitForCount(prog, prompt, seen + 1)) << prog.output();
        prog.write(answer);
    }
    void answerKey(Program &prog, const std::string &key, const std::string &prompt,
                   const std::string &answer)
    {
        size_t seen = count(prog.output(), prompt);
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
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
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

TEST_F(Glyphgrab, OfTwoEqualLargestMarkersTheFirstIsSaved)
{
    Frame frame = makeFrame(640, 480, kDesk);
    drawFlatMarker(frame, 60, 150, treePicture(), 5);
    drawFlatMarker(frame, 400, 150, hookPicture(), 5);

    // What the detection of this frame finds first, and the pattern files of
    // both markers as the pattern writer makes them.
    const std::string first = workdir() + "/first.patt", second = workdir() + "/second.patt";
    {
        CoreStateGuard guard;
        MVParam cam = sampleCamera();
        mvInitCparam(&cam);
        MVMarkerInfo *info;
        int num;
        ASSERT_EQ(0, mvDetectMarker(frame.data(), 100, &info, &num));
        ASSERT_EQ(2, num);
        ASSERT_EQ(info[0].area, info[1].area);
        ASSERT_EQ(0, mvSavePatt(frame.data(), &info[0], first.c_str()));
        ASSERT_EQ(0, mvSavePatt(frame.data(), &info[1], second.c_str()));
    }
    ASSERT_NE(readText(first), readText(second));
    Point2 corners[4];
    int offered = -1;
    ASSERT_TRUE(offeredCorners(frame, corners, &offered));
    ASSERT_EQ(0, offered);

    Program &prog = startOn(frame);
    ASSERT_TRUE(waitForWindow());
    EXPECT_TRUE(waitForOutline(corners));
    answerClick(prog, 1, kNamePrompt, "two.patt\n");
    ASSERT_TRUE(x().key("Escape"));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    EXPECT_EQ(readText(first), readText(workdir() + "/two.patt"));
}

// 't' and the middle button ask for the threshold; an answer that is not a
// number keeps it, one outside 0 to 255 is used as typed; other keys and
// button releases do nothing.
TEST_F(Glyphgrab, ThresholdPromptsFromTheKeyAndTheMiddleButton)
{
    double pose[3][4];
    facingPose(10.0, 15.0, -20.0, 0.0, 0.0, 360.0, pose);
    Frame frame = markerFrame(treePicture(), pose);
    Point2 corners[4];
    ASSERT_TRUE(offeredCorners(frame, corners));

    Program &prog = startOnNumbered(frame);
    ASSERT_TRUE(waitForWindow());
    auto plain = [](const Screenshot &s) {
        return countPixels(s, isGreen) == 0 && countPixels(s, isRed) == 0;
    };
    Screenshot shot;
    ASSERT_TRUE(waitForOutline(corners));
    ASSERT_TRUE(x().keys({"x", "space", "Return"}));
    ASSERT_TRUE(x().mouseRelease(320, 240, 1));
    ASSERT_TRUE(x().mouseRelease(320, 240, 3));
    answerKey(prog, "t", kThresholdPrompt, "-1\n"); // nothing is dark enough
    EXPECT_TRUE(waitForScreen(shot, plain, 20.0));
    answerClick(prog, 2, kThresholdPrompt, "abc 5\n"); // kept at -1
    // The screen was plain before the answer too: a frame drawn after it.
    ASSERT_TRUE(waitForFreshFrame(shot));
    EXPECT_TRUE(waitForScreen(shot, plain, 20.0));
    answerKey(prog, "t", kThresholdPrompt, "100\n");
    EXPECT_TRUE(waitForOutline(corners));
    ASSERT_TRUE(x().click(320, 240, 3));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    EXPECT_EQ(3u, count(prog.output(), kThresholdPrompt + std::string("\n"))) << prog.output();
}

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
    size_t seen = count(prog.output(), kNamePrompt);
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
    ASSERT_EQ(0, prog.wait(30.0)) << prog.errorOutput();
    std::string out = prog.output(), ending = c.ending;
    ASSERT_GE(out.size(), ending.size()) << out;
    EXPECT_EQ(ending, out.substr(out.size() - ending.size())) << out;
    EXPECT_EQ(0, windows.created()) << "a window was opened";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GlyphgrabCamera,
    ::testing::Values(CameraAnswer{"BlankLine", "  \n", "camera_para.dat", true, ""},
                      CameraAnswer{"TwoWords", "Data/webcam.dat Data/camera_para.dat\n",
                                   "webcam.dat", true, ""},
                      CameraAnswer{"MissingFile", "Data/none.dat\n", "camera_para.dat", false,
                                   "(Data/camera_para.dat): Parameter load error !!\n"},
                      CameraAnswer{"EndOfInput", "", "camera_para.dat", false,
                                   "Enter camera parameter filename(Data/camera_para.dat): "}),
    [](const ::testing::TestParamInfo<CameraAnswer> &info) {
        return std::string(info.param.name);
    });

} // namespace
