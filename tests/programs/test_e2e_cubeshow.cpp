// The single-marker sample run as a user runs it: from a folder holding Data/,
// on frames from image files, in a window on a private X server, with keys
// typed through xdotool. Screenshots are checked against the projection of the
// known marker pose.
#include "e2e_fixture.h"
#include "frame_render.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace mvtest;

namespace {

class SampleProgram : public ProgramTest {
protected:
    // Starts the program on the frames, lets it run until its window shows a
    // few frames, and captures the window.
    Program &startAndCapture(Screenshot &shot)
    {
        Program &prog = start("cubeshow");
        if (!waitForWindow()) return prog;
        sleepSeconds(2.0);
        EXPECT_TRUE(x().screenshotWindow(shot)) << prog.output() << prog.errorOutput();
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
    Program &prog = startAndCapture(shot);
    ASSERT_EQ(640, shot.width);
    ASSERT_EQ(480, shot.height);
    EXPECT_EQ(5, readFrameCode(shot));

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
    Program &prog = startAndCapture(shot);
    ASSERT_EQ(640, shot.width);
    EXPECT_EQ(9, readFrameCode(shot));
    EXPECT_EQ(0, findBlue(shot).count);
    const unsigned char *p = shot.at(320, 300);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(200, p[2], 12);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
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
