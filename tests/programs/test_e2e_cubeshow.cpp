// The single-marker samples run as a user runs them: from a folder holding
// Data/, on frames from image files, in a window on a private X server, with
// keys typed through xdotool. Screenshots are checked against the projection of
// the known marker pose.
#include "frame_render.h"
#include "sample_data.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

constexpr int kCodeBits = 7;

// Frame number, written as light patches (white = 0, light green = 1) across
// the top of the frame, bright enough never to be taken for a marker.
void stampFrameCode(Frame &frame, int code)
{
    for (int b = 0; b < kCodeBits; b++) {
        Color c = ((code >> b) & 1) ? bgr(120, 235, 120) : kWhite;
        fillRect(frame, 200 + b * 34, 8, 200 + b * 34 + 25, 33, c);
    }
}

// Reads the frame number back from a screenshot of the window (-1 when the
// patches cannot be read).
int readFrameCode(const Screenshot &shot)
{
    int code = 0;
    for (int b = 0; b < kCodeBits; b++) {
        int x = 200 + b * 34 + 12, y = 20;
        if (x >= shot.width || y >= shot.height) return -1;
        const unsigned char *p = shot.at(x, y); // r, g, b
        bool green = p[1] > 200 && p[0] < 170 && p[2] < 170;
        bool white = p[0] > 200 && p[1] > 200 && p[2] > 200;
        if (!green && !white) return -1;
        if (green) code |= 1 << b;
    }
    return code;
}

bool isCubeBlue(const unsigned char *p)
{
    return p[2] > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 40;
}

struct BlueBlob {
    int count = 0;
    double cx = 0.0, cy = 0.0;
};

BlueBlob findBlue(const Screenshot &shot)
{
    BlueBlob blob;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++)
            if (isCubeBlue(shot.at(x, y))) {
                blob.count++;
                blob.cx += x;
                blob.cy += y;
            }
    if (blob.count) {
        blob.cx /= blob.count;
        blob.cy /= blob.count;
    }
    return blob;
}

// The centroid, in ideal image coordinates, of the cube's screen silhouette,
// estimated from its eight corners' projections (their mean).
Point2 expectedCubeCentre(const double trans[3][4])
{
    MVParam cam = sampleCamera();
    Point2 sum;
    for (int k = 0; k < 8; k++) {
        double X = (k & 1) ? 25.0 : -25.0, Y = (k & 2) ? 25.0 : -25.0, Z = (k & 4) ? 50.0 : 0.0;
        Point2 p = projectIdeal(cam.mat, trans, X, Y, Z);
        sum.x += p.x / 8.0;
        sum.y += p.y / 8.0;
    }
    return sum;
}

Frame plainBackground()
{
    return makeFrame(640, 480, bgr(200, 206, 212));
}

Frame frameWithMarker(const double trans[3][4], int code)
{
    static const Picture picture = vemoPicture();
    Frame frame = plainBackground();
    renderSampleMarker(frame, picture, trans);
    stampFrameCode(frame, code);
    return frame;
}

void sleepSeconds(double s)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

class SampleProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root_.path().empty());
        work_ = root_.File("run");
        frames_ = root_.File("frames");
        fs::create_directories(work_);
        fs::create_directories(frames_);
    }

    // Data/ as shipped (camera file and patterns), or a copy without `omit`.
    void makeData(const std::string &omit = "")
    {
        fs::path src = fs::path(MV_SOURCE_DIR) / "bin" / "Data";
        fs::create_directories(work_ + "/Data");
        for (const char *name : {"camera_para.dat", "patt.vemo", "patt.kanji"})
            if (omit != name) fs::copy_file(src / name, fs::path(work_) / "Data" / name);
    }
    void addFrame(const Frame &frame)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/f%04d.png", frame_count_++);
        ASSERT_TRUE(writePng(frame, frames_ + name));
    }
    std::vector<std::string> env(const XSession &x) const
    {
        // The programs end with exit() from a GLUT callback while the window
        // and the OpenGL driver (a module loaded at run time, whose blocks the
        // leak checker cannot name) still hold memory: that is no leak of ours.
        // Address and undefined-behaviour checks stay on.
        return {"MV_VIDEO_SOURCE=" + frames_, "DISPLAY=" + x.display(),
                "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"};
    }
    std::string exe(const char *name) const
    {
        std::string path = std::string(MV_BIN_DIR) + "/" + name;
        if (!fs::exists(path)) path += "d"; // debug build
        return path;
    }

    // Starts the program on the frames, lets it run until its window shows a
    // few frames, and captures the window.
    std::unique_ptr<Program> startAndCapture(const char *name, const XSession &x, Screenshot &shot)
    {
        auto prog = std::make_unique<Program>(exe(name), work_, env(x));
        if (!x.waitForWindow(30.0)) {
            ADD_FAILURE() << "no window\n" << prog->output() << prog->errorOutput();
            return prog;
        }
        sleepSeconds(2.0);
        EXPECT_TRUE(x.screenshotWindow(shot)) << prog->output() << prog->errorOutput();
        return prog;
    }

    TempDir root_;
    std::string work_, frames_;
    int frame_count_ = 0;
};

double frameRateIn(const std::string &out)
{
    double rate = -1.0;
    size_t end = out.find(" (frame/sec)\n");
    if (end == std::string::npos) return rate;
    size_t pos = out.rfind("*** ", end);
    if (pos != std::string::npos) std::sscanf(out.c_str() + pos, "*** %lf (frame/sec)", &rate);
    return rate;
}

TEST_F(SampleProgram, CubeStandsOnTheMarkerAndEscapeReportsTheRate)
{
    makeData();
    double trans[3][4];
    facingPose(-35.0, 15.0, 20.0, 10.0, -5.0, 380.0, trans);
    addFrame(frameWithMarker(trans, 5));

    XSession x;
    ASSERT_TRUE(x.ok());
    Screenshot shot;
    auto prog = startAndCapture("cubeshow", x, shot);
    ASSERT_EQ(640, shot.width);
    ASSERT_EQ(480, shot.height);
    EXPECT_EQ(5, readFrameCode(shot));

    Point2 want = expectedCubeCentre(trans);
    BlueBlob blob = findBlue(shot);
    ASSERT_GT(blob.count, 2000) << "no cube on the screen";
    EXPECT_NEAR(want.x, blob.cx, 8.0);
    EXPECT_NEAR(want.y, blob.cy, 8.0);
    EXPECT_TRUE(isCubeBlue(shot.at(int(want.x), int(want.y))));
    // The paper far from the cube is the camera image, untouched.
    const unsigned char *p = shot.at(600, 450);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(206, p[1], 12);
    EXPECT_NEAR(200, p[2], 12);

    ASSERT_TRUE(x.key("Escape"));
    EXPECT_EQ(0, prog->wait(20.0)) << prog->errorOutput();
    std::string out = prog->output();
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_NE(std::string::npos, out.find("*** Camera Parameter ***\n")) << out;
    double rate = frameRateIn(out);
    EXPECT_GT(rate, 0.5) << out;
    EXPECT_LT(rate, 5000.0) << out;
}

TEST_F(SampleProgram, FrameWithoutTheMarkerShowsOnlyTheCameraImage)
{
    makeData();
    Frame frame = plainBackground();
    stampFrameCode(frame, 9);
    addFrame(frame);

    XSession x;
    ASSERT_TRUE(x.ok());
    Screenshot shot;
    auto prog = startAndCapture("cubeshow", x, shot);
    ASSERT_EQ(640, shot.width);
    EXPECT_EQ(9, readFrameCode(shot));
    EXPECT_EQ(0, findBlue(shot).count);
    const unsigned char *p = shot.at(320, 300);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(200, p[2], 12);
    ASSERT_TRUE(x.key("Escape"));
    EXPECT_EQ(0, prog->wait(20.0)) << prog->errorOutput();
}

struct MissingFile {
    const char *program;
    const char *omit;
    const char *message;
    bool camera_printed;
};

class MissingData : public SampleProgram, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(MissingData, PrintsTheMessageAndOpensNoWindow)
{
    const MissingFile &c = GetParam();
    makeData(c.omit);
    addFrame(plainBackground());
    XSession x;
    ASSERT_TRUE(x.ok());
    Program prog(exe(c.program), work_, env(x));
    EXPECT_EQ(0, prog.wait(30.0));
    std::string out = prog.output();
    size_t msg = out.find(c.message);
    ASSERT_NE(std::string::npos, msg) << out;
    size_t cam = out.find("*** Camera Parameter ***");
    if (c.camera_printed) {
        ASSERT_NE(std::string::npos, cam) << out;
        EXPECT_LT(cam, msg);
    } else {
        EXPECT_EQ(std::string::npos, cam) << out;
    }
    EXPECT_FALSE(x.waitForWindow(0.5));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MissingData,
    ::testing::Values(
        MissingFile{"cubeshow", "patt.vemo", "pattern load error !!\n", true},
        MissingFile{"cubeshow", "camera_para.dat", "Camera parameter load error !!\n", false},
        MissingFile{"contshow", "patt.vemo", "pattern load error !!\n", true},
        MissingFile{"contshow", "camera_para.dat", "Camera parameter load error !!\n", false}),
    [](const ::testing::TestParamInfo<MissingFile> &info) {
        std::string name = std::string(info.param.program) + "_without_" + info.param.omit;
        for (char &ch : name)
            if (!isalnum((unsigned char)ch)) ch = '_';
        return name;
    });

// Takes screenshots of a moving marker until `want` of them show a readable
// frame number with the cube, and returns the worst distance between the cube
// and where the frame's pose puts it.
double worstCubeError(const XSession &x, int want, int *seen)
{
    double worst = 0.0;
    *seen = 0;
    for (int tries = 0; tries < want * 6 && *seen < want; tries++) {
        Screenshot shot;
        if (!x.screenshotWindow(shot)) continue;
        int code = readFrameCode(shot);
        BlueBlob blob = findBlue(shot);
        if (code < 0 || code >= kDefaultVideoFrames || blob.count < 500) continue;
        double trans[3][4];
        defaultVideoPose(code, trans);
        Point2 p = expectedCubeCentre(trans);
        worst = std::max(worst, std::hypot(p.x - blob.cx, p.y - blob.cy));
        (*seen)++;
        sleepSeconds(0.15);
    }
    return worst;
}

TEST_F(SampleProgram, ContinuousPoseFollowsAMovingMarkerAndCSwitchesModes)
{
    makeData();
    for (int i = 0; i < kDefaultVideoFrames; i += 2) {
        double trans[3][4];
        defaultVideoPose(i, trans);
        addFrame(frameWithMarker(trans, i));
    }

    XSession x;
    ASSERT_TRUE(x.ok());
    Program prog(exe("contshow"), work_, env(x));
    ASSERT_TRUE(x.waitForWindow(30.0)) << prog.output() << prog.errorOutput();
    sleepSeconds(1.5);

    int seen = 0;
    double continuous = worstCubeError(x, 6, &seen);
    ASSERT_GE(seen, 3);
    EXPECT_LT(continuous, 10.0);

    ASSERT_TRUE(x.key("c"));
    sleepSeconds(1.0);
    double oneshot = worstCubeError(x, 6, &seen);
    ASSERT_GE(seen, 3);
    EXPECT_LT(oneshot, 10.0);
    std::printf("worst cube offset: continuous %.2f px, one shot %.2f px\n", continuous, oneshot);

    ASSERT_TRUE(x.key("c"));
    sleepSeconds(0.5);
    ASSERT_TRUE(x.key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    std::string out = prog.output();
    size_t one = out.find("One shot mode: Using mvGetTransMat.\n");
    size_t cont = out.find("Continuous mode: Using mvGetTransMatCont.\n");
    ASSERT_NE(std::string::npos, one) << out;
    ASSERT_NE(std::string::npos, cont) << out;
    EXPECT_LT(one, cont);
    // Three rate lines: one per 'c' and one at Escape, each before its mode line.
    int rates = 0;
    for (size_t pos = out.find("(frame/sec)"); pos != std::string::npos;
         pos = out.find("(frame/sec)", pos + 1))
        rates++;
    EXPECT_EQ(3, rates) << out;
    EXPECT_LT(out.find("(frame/sec)"), one);
}

} // namespace
