// glyphgrab runs as a user runs it: from a folder holding Data/, on frames from
// image files, with clicks and keys sent through xdotool and its console
// answers on standard input. The outline in the screenshots is checked against
// the detection of the same frame, and the pattern file it writes must let the
// detection identify the new marker wherever it is seen.
#include "frame_render.h"
#include "image_files.h"
#include "pose_fixture.h"
#include "sample_data.h"
#include "x_session.h"

#include <MV/mv.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

const Color kDesk = bgr(196, 204, 210);

// A picture none of the shipped patterns holds: a flag on a pole. Its dark
// cells keep clear of the picture's edge, so they never join the border.
Picture flagPicture()
{
    return pictureFromMask({
        "................",
        "................",
        "..##............",
        "..#########.....",
        "..##########....",
        "..#########.....",
        "..########......",
        "..##............",
        "..##............",
        "..##............",
        "..##............",
        "..##....####....",
        "..##....####....",
        "..##............",
        "................",
        "................",
    });
}

// Another one, for a second marker of the same size.
Picture ringPicture()
{
    return pictureFromMask({
        "................",
        "................",
        "......####......",
        "....########....",
        "...###....###...",
        "...##......##...",
        "..##........##..",
        "..##........##..",
        "..##........##..",
        "..##.....#..##..",
        "...##....##.##..",
        "...###....####..",
        "....#########...",
        "......####..##..",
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

void sleepSeconds(double s)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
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

bool near(const Screenshot &shot, Point2 p, int reach,
          const std::function<bool(const unsigned char *)> &want)
{
    for (int dy = -reach; dy <= reach; dy++)
        for (int dx = -reach; dx <= reach; dx++) {
            int x = int(std::lround(p.x)) + dx, y = int(std::lround(p.y)) + dy;
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && want(shot.at(x, y)))
                return true;
        }
    return false;
}

// The corners (observed, as on the screen) of the marker glyphgrab offers in
// the frame: the largest square the detection finds, the first of equals.
// Detection runs here as in the program, through the shipped camera.
bool offeredCorners(const Frame &frame, Point2 corners[4], int *index = nullptr)
{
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
            if (!near(shot, p, 2, green ? isGreen : isRed)) return false;
        }
    }
    return true;
}

class Glyphgrab : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = root_.File("run");
        fs::create_directories(work_ + "/Data");
        frame_path_ = root_.File("frame.png");
    }
    void copyData(const char *name, const std::string &as = "")
    {
        fs::copy_file(fs::path(MV_SOURCE_DIR) / "bin" / "Data" / name,
                      fs::path(work_) / "Data" / (as.empty() ? name : as));
    }
    void showFrame(const Frame &frame) { ASSERT_TRUE(writePng(frame, frame_path_)); }

    std::unique_ptr<Program> start(const XSession &x, const std::string &answers)
    {
        std::string path = std::string(MV_BIN_DIR) + "/glyphgrab";
        if (!fs::exists(path)) path += "d"; // debug build
        return std::make_unique<Program>(
            path, work_,
            std::vector<std::string>{"MV_VIDEO_SOURCE=" + frame_path_, "DISPLAY=" + x.display(),
                                     "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"},
            answers);
    }

    bool waitForShot(const XSession &x, const std::function<bool(const Screenshot &)> &ok,
                     double seconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            Screenshot shot;
            if (x.screenshotWindow(shot) && ok(shot)) return true;
            sleepSeconds(0.1);
        }
        return false;
    }

    TempDir root_;
    std::string work_, frame_path_;
};

// Pose of a view of the marker: tilted by (ax, ay), turned by az about its
// normal, at distance tz.
struct View {
    double ax, ay, az, tx, ty, tz;
};

TEST_F(Glyphgrab, OutlinedMarkerSavedAndIdentifiedInEveryTurn)
{
    copyData("camera_para.dat");
    const Picture flag = flagPicture();
    double save_pose[3][4];
    facingPose(18.0, -12.0, 8.0, 10.0, 5.0, 330.0, save_pose);
    Frame frame = markerFrame(flag, save_pose);
    showFrame(frame);
    Point2 corners[4];
    ASSERT_TRUE(offeredCorners(frame, corners));

    XSession x;
    ASSERT_TRUE(x.ok());
    auto prog = start(x, "\nflag.patt\n");
    ASSERT_TRUE(x.waitForWindow(30.0)) << prog->output() << prog->errorOutput();
    EXPECT_TRUE(waitForShot(
        x, [&](const Screenshot &s) { return outlineShown(s, corners); }, 30.0))
        << "no green and red outline on the marker";
    ASSERT_TRUE(x.click(1, 320, 240));
    ASSERT_TRUE(x.key("Escape"));
    ASSERT_EQ(0, prog->wait(30.0)) << prog->output() << prog->errorOutput();
    std::string out = prog->output();
    EXPECT_EQ(0u, out.find("Enter camera parameter filename(Data/camera_para.dat): ")) << out;
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_NE(std::string::npos, out.find("Enter filename:   Saved\n")) << out;

    // The saved pattern identifies the marker, turned to each side and
    // tilted, with the orientation it had when saved.
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    int id = mvLoadPatt((work_ + "/flag.patt").c_str());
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
        Frame view = markerFrame(flag, trans);
        MVMarkerInfo *info;
        int num;
        ASSERT_EQ(0, mvDetectMarkerLite(view.data(), 100, &info, &num));
        ASSERT_EQ(1, num);
        EXPECT_EQ(id, info[0].id);
        EXPECT_GT(info[0].cf, 0.9);
        // The pose from the pattern's orientation differs from the rendered
        // pose by the same turn about the normal in every view.
        double center[2] = {0.0, 0.0}, found[3][4];
        ASSERT_GE(mvGetTransMat(&info[0], center, 80.0, found), 0.0);
        double r_true[3][3], r_found[3][3];
        posefix::rotOf(trans, r_true);
        posefix::rotOf(found, r_found);
        // Turn about the marker's own Z axis from the true to the found pose.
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
    copyData("camera_para.dat");
    Frame frame = makeFrame(640, 480, kDesk);
    addNoise(frame, 3, 5u);
    showFrame(frame);
    XSession x;
    ASSERT_TRUE(x.ok());
    auto prog = start(x, "\nnever.patt\n");
    ASSERT_TRUE(x.waitForWindow(30.0)) << prog->output() << prog->errorOutput();
    Screenshot shot;
    ASSERT_TRUE(waitForShot(
        x,
        [](const Screenshot &s) {
            const unsigned char *p = s.at(400, 300);
            return std::abs(p[0] - 210) < 12 && std::abs(p[2] - 196) < 12;
        },
        30.0));
    ASSERT_TRUE(x.screenshotWindow(shot));
    EXPECT_EQ(0, countPixels(shot, isGreen));
    EXPECT_EQ(0, countPixels(shot, isRed));
    ASSERT_TRUE(x.click(1, 320, 240));
    ASSERT_TRUE(x.key("Escape"));
    ASSERT_EQ(0, prog->wait(30.0)) << prog->errorOutput();
    EXPECT_EQ(std::string::npos, prog->output().find("Enter filename")) << prog->output();
    EXPECT_FALSE(fs::exists(work_ + "/never.patt"));
}

TEST_F(Glyphgrab, OfTwoEqualLargestMarkersTheFirstIsSaved)
{
    copyData("camera_para.dat");
    Frame frame = makeFrame(640, 480, kDesk);
    drawFlatMarker(frame, 60, 150, flagPicture(), 5);
    drawFlatMarker(frame, 400, 150, ringPicture(), 5);
    showFrame(frame);

    // What the detection of this frame finds first, and the pattern files
    // of both markers as the pattern writer makes them.
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    MVMarkerInfo *info;
    int num;
    ASSERT_EQ(0, mvDetectMarker(frame.data(), 100, &info, &num));
    ASSERT_EQ(2, num);
    ASSERT_EQ(info[0].area, info[1].area);
    const std::string first = root_.File("first.patt"), second = root_.File("second.patt");
    ASSERT_EQ(0, mvSavePatt(frame.data(), &info[0], first.c_str()));
    ASSERT_EQ(0, mvSavePatt(frame.data(), &info[1], second.c_str()));
    ASSERT_NE(readText(first), readText(second));
    Point2 corners[4];
    int offered = -1;
    ASSERT_TRUE(offeredCorners(frame, corners, &offered));
    ASSERT_EQ(0, offered);

    XSession x;
    ASSERT_TRUE(x.ok());
    auto prog = start(x, "\ntwo.patt\n");
    ASSERT_TRUE(x.waitForWindow(30.0)) << prog->output() << prog->errorOutput();
    EXPECT_TRUE(waitForShot(
        x, [&](const Screenshot &s) { return outlineShown(s, corners); }, 30.0));
    ASSERT_TRUE(x.click(1, 320, 240));
    ASSERT_TRUE(x.key("Escape"));
    ASSERT_EQ(0, prog->wait(30.0)) << prog->errorOutput();
    EXPECT_EQ(readText(first), readText(work_ + "/two.patt"));
}

// 't' and the middle button ask for the threshold; an answer that is not a
// number keeps it, one outside 0 to 255 is used as typed; other keys and
// button releases do nothing.
TEST_F(Glyphgrab, ThresholdPromptsFromTheKeyAndTheMiddleButton)
{
    copyData("camera_para.dat");
    double pose[3][4];
    facingPose(10.0, 15.0, -20.0, 0.0, 0.0, 360.0, pose);
    Frame frame = markerFrame(flagPicture(), pose);
    showFrame(frame);
    Point2 corners[4];
    ASSERT_TRUE(offeredCorners(frame, corners));

    XSession x;
    ASSERT_TRUE(x.ok());
    auto prog = start(x, "\n-1\nabc 5\n100\n");
    ASSERT_TRUE(x.waitForWindow(30.0)) << prog->output() << prog->errorOutput();
    auto outlined = [&](const Screenshot &s) { return outlineShown(s, corners); };
    auto plain = [](const Screenshot &s) {
        return countPixels(s, isGreen) == 0 && countPixels(s, isRed) == 0;
    };
    ASSERT_TRUE(waitForShot(x, outlined, 30.0));
    ASSERT_TRUE(x.keys({"x", "space", "Return"}));
    ASSERT_TRUE(x.key("t")); // -1: nothing is dark enough
    EXPECT_TRUE(waitForShot(x, plain, 20.0));
    ASSERT_TRUE(x.click(2, 320, 240)); // "abc 5": kept at -1
    sleepSeconds(1.0);
    EXPECT_TRUE(waitForShot(x, plain, 20.0));
    ASSERT_TRUE(x.key("t")); // 100 again
    EXPECT_TRUE(waitForShot(x, outlined, 20.0));
    EXPECT_TRUE(prog->running());
    ASSERT_TRUE(x.click(3, 320, 240));
    ASSERT_EQ(0, prog->wait(30.0)) << prog->errorOutput();
    std::string out = prog->output();
    const std::string prompt = "Enter new threshold value (default = 100): \n";
    size_t a = out.find(prompt), b = out.find(prompt, a + 1), c = out.find(prompt, b + 1);
    EXPECT_NE(std::string::npos, c) << out;
    EXPECT_EQ(std::string::npos, out.find(prompt, c + 1)) << out;
}

// The name prompt: an empty answer saves nothing and prints nothing more; a
// file that cannot be written gives "ERROR!!" and the program goes on.
TEST_F(Glyphgrab, FileNameAnswers)
{
    copyData("camera_para.dat");
    double pose[3][4];
    facingPose(-15.0, 10.0, 30.0, 0.0, 0.0, 360.0, pose);
    Frame frame = markerFrame(flagPicture(), pose);
    showFrame(frame);
    Point2 corners[4];
    ASSERT_TRUE(offeredCorners(frame, corners));

    XSession x;
    ASSERT_TRUE(x.ok());
    auto prog = start(x, "\n\nno/such/folder.patt\nkept.patt\n");
    ASSERT_TRUE(x.waitForWindow(30.0)) << prog->output() << prog->errorOutput();
    ASSERT_TRUE(waitForShot(
        x, [&](const Screenshot &s) { return outlineShown(s, corners); }, 30.0));
    for (int i = 0; i < 3; i++) ASSERT_TRUE(x.click(1, 320, 240));
    // End of input: the next click saves nothing and the program goes on.
    ASSERT_TRUE(x.click(1, 320, 240));
    sleepSeconds(1.0);
    EXPECT_TRUE(prog->running());
    ASSERT_TRUE(x.key("Escape"));
    ASSERT_EQ(0, prog->wait(30.0)) << prog->errorOutput();
    std::string out = prog->output();
    const std::string want = "Enter filename: Enter filename: ERROR!!\nEnter filename:   Saved\n"
                             "Enter filename: ";
    ASSERT_GE(out.size(), want.size()) << out;
    EXPECT_EQ(want, out.substr(out.size() - want.size())) << out;
    EXPECT_TRUE(fs::exists(work_ + "/kept.patt"));
}

struct CameraAnswer {
    const char *name;
    const char *answers;
    const char *data_as; // the shipped camera file copied under this name
    bool window;
    const char *ending; // the end of the output when there is no window
};

class GlyphgrabCamera : public Glyphgrab, public ::testing::WithParamInterface<CameraAnswer> {};

// A blank answer loads Data/camera_para.dat, a line of two words the file of
// the first; a missing file and the end of input end the program.
TEST_P(GlyphgrabCamera, Prompt)
{
    const CameraAnswer &c = GetParam();
    copyData("camera_para.dat", c.data_as);
    showFrame(makeFrame(640, 480, kDesk));
    XSession x;
    ASSERT_TRUE(x.ok());
    auto prog = start(x, c.answers);
    if (c.window) {
        ASSERT_TRUE(x.waitForWindow(30.0)) << prog->output() << prog->errorOutput();
        ASSERT_TRUE(x.key("Escape"));
        ASSERT_EQ(0, prog->wait(30.0)) << prog->errorOutput();
        EXPECT_NE(std::string::npos, prog->output().find("Image size (x,y) = (640,480)\n"));
        return;
    }
    ASSERT_EQ(0, prog->wait(30.0)) << prog->errorOutput();
    std::string out = prog->output(), ending = c.ending;
    ASSERT_GE(out.size(), ending.size()) << out;
    EXPECT_EQ(ending, out.substr(out.size() - ending.size())) << out;
    EXPECT_FALSE(x.waitForWindow(0.5));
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
