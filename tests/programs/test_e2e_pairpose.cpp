// The marker-relation sample run as a user runs it, on rendered frames of two
// markers with known poses: the sphere and the cone on their markers, one
// printed relation per frame that shows both, compared with the true one, none
// while only one marker is in view, and the start-up refusals.
#include "e2e_fixture.h"
#include "frame_render.h"
#include "pair_screen.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace mvtest;

namespace {

class PairPose : public ProgramTest {
protected:
    // The window once it shows the frame numbered `code`, with the models
    // drawn on it.
    bool waitForFrame(Screenshot &shot, int code)
    {
        return waitForScreen(shot,
                             [code](const Screenshot &s) { return readFrameCode(s) == code; });
    }
};

bool blueAt(const Screenshot &shot, const double trans[3][4], double X, double Y, double Z)
{
    const Point2 p = projectIdeal(sampleCamera().mat, trans, X, Y, Z);
    return isCubeBlue(shot.at(int(p.x + 0.5), int(p.y + 0.5)));
}

TEST_F(PairPose, SphereAndConeStandOnTheirMarkers)
{
    copyData();
    addFrame(pairFrame(2, true, true));

    Program &prog = start("pairpose");
    ASSERT_TRUE(waitForWindow());
    Screenshot shot;
    ASSERT_TRUE(waitForFrame(shot, 2));
    // The main area alone, without sub-windows.
    ASSERT_EQ(640, shot.width);
    ASSERT_EQ(480, shot.height);
    double tv[3][4], tk[3][4];
    pairFramePoses(2, tv, tk);
    // A sphere of radius 40 on the vemo marker, a cone of radius 25 and
    // height 100 on the kanji marker.
    EXPECT_TRUE(blueAt(shot, tv, 0.0, 0.0, 40.0));
    EXPECT_TRUE(blueAt(shot, tv, 32.0, 0.0, 40.0));
    EXPECT_TRUE(blueAt(shot, tv, -32.0, 0.0, 40.0));
    EXPECT_TRUE(blueAt(shot, tk, 0.0, 0.0, 20.0));
    EXPECT_TRUE(blueAt(shot, tk, 0.0, 0.0, 85.0));
    EXPECT_FALSE(blueAt(shot, tk, 22.0, 0.0, 60.0));
    EXPECT_FALSE(blueAt(shot, tk, -22.0, 0.0, 60.0));
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
}

// Frames of four different relations in turn: each frame prints its own, once.
TEST_F(PairPose, PrintsTheRelationOfEachFrameWithBothMarkers)
{
    copyData();
    for (int i = 0; i < kPairFrames; i++) addFrame(pairFrame(i, true, true));

    Program &prog = start("pairpose");
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForRelations(prog, 8, 60.0)) << prog.output();
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_GT(frameRateIn(out), 0.0) << out;
    RelationSummary sum = summarizeRelations(out);
    EXPECT_EQ("", relationFaults(sum, 8)) << out;
    std::printf("%d relations; translation error mean %.2f max %.2f, rotation error mean %.2f "
                "max %.2f degrees\n",
                sum.count, sum.mean_translation, sum.max_translation, sum.mean_rotation_deg,
                sum.max_rotation_deg);
}

TEST_F(PairPose, OnlyTheSecondMarkerInViewDrawsTheConeAndPrintsNothing)
{
    copyData();
    addFrame(pairFrame(1, false, true));

    Program &prog = start("pairpose");
    ASSERT_TRUE(waitForWindow());
    // Any relation of this frame is printed right after it is shown.
    Screenshot shot;
    ASSERT_TRUE(waitForFrame(shot, 1));
    double tv[3][4], tk[3][4];
    pairFramePoses(1, tv, tk);
    EXPECT_TRUE(blueAt(shot, tk, 0.0, 0.0, 20.0));
    EXPECT_FALSE(blueAt(shot, tv, 0.0, 0.0, 40.0));

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_GT(frameRateIn(out), 0.0) << out;
    bool well_formed = false;
    EXPECT_TRUE(printedRelations(out, &well_formed).empty()) << out;
    EXPECT_TRUE(well_formed) << out;
}

// A camera file whose matrix is zero: both markers are found, but no pose
// can be estimated, and the first marker's pose (zero) has no inverse, so no
// relation is printed.
TEST_F(PairPose, CameraWithAZeroMatrixPrintsNoRelation)
{
    copyData({"camera_para.dat"});
    MVParam camera = sampleCamera();
    std::memset(camera.mat, 0, sizeof camera.mat);
    const std::string camera_file = workdir() + "/Data/camera_para.dat";
    ASSERT_EQ(0, mvParamSave(camera_file.c_str(), 1, &camera));
    addFrame(pairFrame(2, true, true));
    addFrame(pairFrame(3, true, true));

    Program &prog = start("pairpose");
    ASSERT_TRUE(waitForWindow());
    // Both frames shown: any relation of a frame is printed right after it.
    Screenshot shot;
    ASSERT_TRUE(waitForFrame(shot, 2));
    ASSERT_TRUE(waitForFrame(shot, 3));
    ASSERT_TRUE(waitForFrame(shot, 2));
    EXPECT_EQ(0, findBlue(shot).count);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("*** Camera Parameter ***")) << out;
    EXPECT_GT(frameRateIn(out), 0.0) << out;
    bool well_formed = false;
    EXPECT_TRUE(printedRelations(out, &well_formed).empty()) << out;
    EXPECT_TRUE(well_formed) << out;
}

class PairPoseMissingData : public PairPose, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(PairPoseMissingData, PrintsTheMessageAndOpensNoWindow)
{
    addFrame(pairFrame(0, true, true));
    expectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PairPoseMissingData,
    ::testing::Values(
        MissingFile{"pairpose", "patt.vemo", "pattern load error: Data/patt.vemo\n", true},
        MissingFile{"pairpose", "patt.kanji", "pattern load error: Data/patt.kanji\n", true},
        MissingFile{"pairpose", "camera_para.dat", "Camera parameter load error !!\n", false}),
    missingFileName);

} // namespace
