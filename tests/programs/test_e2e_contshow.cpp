// The continuous-pose sample run as a user runs it, on a moving marker from
// image files: the cube follows the marker in both pose modes, 'c' switches
// between them and every switch reports the frame rate.
#include "e2e_fixture.h"
#include "frame_render.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace mvtest;

namespace {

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
        PixelBlob blob = findBlue(shot);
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

class SampleProgram : public ProgramTest {};

TEST_F(SampleProgram, ContinuousPoseFollowsAMovingMarkerAndCSwitchesModes)
{
    copyData();
    for (int i = 0; i < kDefaultVideoFrames; i += 2) {
        double trans[3][4];
        defaultVideoPose(i, trans);
        addFrame(frameWithMarker(trans, i));
    }

    Program &prog = start("contshow");
    ASSERT_TRUE(waitForWindow());
    sleepSeconds(1.5);

    int seen = 0;
    double continuous = worstCubeError(x(), 6, &seen);
    ASSERT_GE(seen, 3);
    EXPECT_LT(continuous, 10.0);

    ASSERT_TRUE(x().key("c"));
    sleepSeconds(1.0);
    double oneshot = worstCubeError(x(), 6, &seen);
    ASSERT_GE(seen, 3);
    EXPECT_LT(oneshot, 10.0);
    std::printf("worst cube offset: continuous %.2f px, one shot %.2f px\n", continuous, oneshot);

    ASSERT_TRUE(x().key("c"));
    sleepSeconds(0.5);
    ASSERT_TRUE(x().key("Escape"));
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

class MissingData : public ProgramTest, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(MissingData, PrintsTheMessageAndOpensNoWindow)
{
    addFrame(plainBackground());
    expectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Samples, MissingData,
                         ::testing::Values(MissingFile{"contshow", "patt.vemo",
                                                       "pattern load error !!\n", true},
                                           MissingFile{"contshow", "camera_para.dat",
                                                       "Camera parameter load error !!\n", false}),
                         missingFileName);

} // namespace
