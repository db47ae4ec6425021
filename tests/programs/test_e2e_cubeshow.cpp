// The single-marker sample run as a user runs it: from a folder holding Data/,
// on frames from image files, in a window on a private X server, with keys
// typed through xdotool. Screenshots are checked against the projection of the
// known marker pose.
#include "e2e_fixture.h"
#include "frame_render.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <MV/mv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace mvtest;

namespace {

class SampleProgram : public ProgramTest {
protected:
    // Starts the program on the frames and captures the window once it shows
    // the frame numbered `code`.
    Program &startAndCapture(Screenshot &shot, int code)
    {
        Program &prog = start("cubeshow");
        if (!waitForWindow()) return prog;
        waitForScreen(shot, [code](const Screenshot &s) { return readFrameCode(s) == code; });
        return prog;
    }
};

TEST_F(SampleProgram, CubeStandsOnTheMarkerAndEscapeReportsTheRate)
{
    copyData();
    double trans[3][4];
    facingPose(-35.0, 15.0, 20.0, 10.0, -5.0, 380.0, trans);
    addFrame(frameWithMarker(trans, 5));

    Screenshot shot;
    Program &prog = startAndCapture(shot, 5);
    ASSERT_EQ(640, shot.width);
    ASSERT_EQ(480, shot.height);

    Point2 want = expectedCubeCentre(trans);
    PixelBlob blob = findBlue(shot);
    ASSERT_GT(blob.count, 2000) << "no cube on the screen";
    EXPECT_NEAR(want.x, blob.cx, 8.0);
    EXPECT_NEAR(want.y, blob.cy, 8.0);
    EXPECT_TRUE(isCubeBlue(shot.at(int(want.x), int(want.y))));
    // The paper far from the cube is the camera image, untouched.
    const unsigned char *p = shot.at(600, 450);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(206, p[1], 12);
    EXPECT_NEAR(200, p[2], 12);

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_NE(std::string::npos, out.find("*** Camera Parameter ***\n")) << out;
    double rate = frameRateIn(out);
    EXPECT_GT(rate, 0.5) << out;
    EXPECT_LT(rate, 5000.0) << out;
}

TEST_F(SampleProgram, FrameWithoutTheMarkerShowsOnlyTheCameraImage)
{
    copyData();
    Frame frame = plainBackground();
    stampFrameCode(frame, 9);
    addFrame(frame);

    Screenshot shot;
    Program &prog = startAndCapture(shot, 9);
    ASSERT_EQ(640, shot.width);
    EXPECT_EQ(0, findBlue(shot).count);
    const unsigned char *p = shot.at(320, 300);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(200, p[2], 12);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
}

// Two markers with the sample pattern: the marker on the left and a pixel copy
// of it 220 pixels to the right. The copy is found with exactly the same
// confidence, since identification samples the border's pixels; a grey patch
// on the picture of one of them lowers its confidence.
struct TwoMarkers {
    const char *name;
    int patched; // -1: none, else the index in the detection's list
    int carrier; // the index whose marker carries the cube
};

void PrintTo(const TwoMarkers &c, std::ostream *os)
{
    *os << c.name;
}

class MarkerChoice : public ProgramTest, public ::testing::WithParamInterface<TwoMarkers> {};

const int kCopyShift = 220;

Frame twoMarkerFrame(const double trans[3][4], int patched)
{
    Frame f = plainBackground();
    const Frame empty = plainBackground();
    MarkerCorners corners = renderSampleMarker(f, vemoPicture(), trans);
    int x0 = f.width, x1 = -1, y0 = f.height, y1 = -1;
    for (int y = 0; y < f.height; y++)
        for (int x = 0; x < f.width; x++)
            if (std::memcmp(f.at(x, y), empty.at(x, y), 4) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) std::memcpy(f.at(x + kCopyShift, y), f.at(x, y), 4);
    if (patched >= 0) {
        int cx = int(corners.center_observed.x) + patched * kCopyShift;
        int cy = int(corners.center_observed.y);
        fillRect(f, cx - 3, cy - 3, cx + 3, cy + 3, gray(128));
    }
    stampFrameCode(f, 3);
    return f;
}

TEST_P(MarkerChoice, HighestConfidenceWinsAndTheLowerIndexOnATie)
{
    const TwoMarkers c = GetParam();
    double trans[3][4];
    facingPose(-20.0, 10.0, 15.0, -90.0, 10.0, 420.0, trans);
    Frame frame = twoMarkerFrame(trans, c.patched);

    // What the detection makes of the frame: the program's first frame, with
    // an empty history, gives the same.
    MVParam cam = sampleCamera();
    ASSERT_EQ(0, mvInitCparam(&cam));
    int slot = mvLoadPatt((std::string(MV_SOURCE_DIR) + "/bin/Data/patt.vemo").c_str());
    ASSERT_GE(slot, 0);
    MVMarkerInfo *info = nullptr;
    int num = 0;
    ASSERT_EQ(0, mvDetectMarkerLite(frame.data(), 100, &info, &num));
    ASSERT_EQ(2, num);
    ASSERT_EQ(slot, info[0].id);
    ASSERT_EQ(slot, info[1].id);
    ASSERT_LT(info[0].pos[0], info[1].pos[0]); // index 0 is the marker on the left
    if (c.patched < 0) ASSERT_EQ(info[0].cf, info[1].cf);
    else ASSERT_LT(info[c.patched].cf, info[1 - c.patched].cf);
    mvFreePatt(slot);

    copyData();
    addFrame(frame);
    Program &prog = start("cubeshow");
    ASSERT_TRUE(waitForWindow());
    Screenshot shot;
    ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) { return readFrameCode(s) == 3; }));
    Point2 want = expectedCubeCentre(trans);
    want.x += c.carrier * kCopyShift;
    PixelBlob blob = findBlue(shot);
    ASSERT_GT(blob.count, 1000) << "no cube on the screen";
    EXPECT_NEAR(want.x, blob.cx, 25.0) << "the cube stands on the other marker";
    EXPECT_NEAR(want.y, blob.cy, 25.0);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Samples, MarkerChoice,
                         ::testing::Values(TwoMarkers{"tie_goes_to_the_first", -1, 0},
                                           TwoMarkers{"second_is_more_confident", 0, 1}),
                         [](const ::testing::TestParamInfo<TwoMarkers> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(SampleProgram, EscapeBeforeAnyFramePrintsARateOfZero)
{
    expectZeroRateOnEarlyEscape("cubeshow");
}

TEST_F(SampleProgram, KeysOtherThanEscapeDoNothing)
{
    double trans[3][4];
    facingPose(-35.0, 15.0, 20.0, 10.0, -5.0, 380.0, trans);
    addFrame(frameWithMarker(trans, 5));
    expectKeysIgnored("cubeshow", {"a", "c", "q", "C", "space", "Return", "Delete"});
}

class MissingData : public ProgramTest, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(MissingData, PrintsTheMessageAndOpensNoWindow)
{
    addFrame(plainBackground());
    expectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Samples, MissingData,
                         ::testing::Values(MissingFile{"cubeshow", "patt.vemo",
                                                       "pattern load error !!\n", true},
                                           MissingFile{"cubeshow", "camera_para.dat",
                                                       "Camera parameter load error !!\n", false}),
                         missingFileName);

} // namespace
