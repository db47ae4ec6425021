// The marker-relation sample on the frame grabber, run as a user runs it: the
// relations printed as pairpose prints them, and its one shutdown, seen
// through the COM trace (MV_COM_TRACE): COM ended exactly once, with none of
// the grabber's objects left, on Escape and when start-up fails.
#include "e2e_fixture.h"
#include "pair_screen.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace mvtest;

namespace {

const std::vector<std::string> kTrace = {"MV_COM_TRACE=1"};

// COM started once and ended once, after everything the grabber made was gone.
void expectOneOrderedShutdown(const std::string &err)
{
    EXPECT_EQ(1, countOf(err, "CoInitialize: ")) << err;
    EXPECT_EQ(1, countOf(err, "CoUninitialize: ")) << err;
    EXPECT_EQ(1, countOf(err, "CoUninitialize: 0 objects alive\n")) << err;
}

class PairPoseDs : public ProgramTest {};

TEST_F(PairPoseDs, PrintsTheRelationsAndShutsDownOnceOnEscape)
{
    copyData();
    for (int i = 0; i < kPairFrames; i++) addFrame(pairFrame(i, true, true));

    Program &prog = start("pairpose_ds", {}, kTrace);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(prog.waitForErrorOutput("CoInitialize: 0 objects alive\n", 5.0));
    ASSERT_TRUE(waitForRelations(prog, 8, 60.0)) << prog.output();
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();

    const std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_GT(frameRateIn(out), 0.0) << out;
    RelationSummary sum = summarizeRelations(out);
    EXPECT_EQ("", relationFaults(sum, 8)) << out;
    expectOneOrderedShutdown(prog.errorOutput());
}

TEST_F(PairPoseDs, OneMarkerInViewPrintsNothing)
{
    copyData();
    addFrame(pairFrame(2, true, false));

    Program &prog = start("pairpose_ds", {}, kTrace);
    ASSERT_TRUE(waitForWindow());
    // A relation of the frame would be printed right after it is shown.
    Screenshot shot;
    ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) { return readFrameCode(s) == 2; }));
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    bool well_formed = false;
    EXPECT_TRUE(printedRelations(prog.output(), &well_formed).empty()) << prog.output();
    EXPECT_TRUE(well_formed);
    expectOneOrderedShutdown(prog.errorOutput());
}

// No device to open: the grabber's message and status 1, through the same
// shutdown, before any window and before any camera is printed.
TEST_F(PairPoseDs, NoDeviceEndsWithTheGrabbersMessageBeforeAnyWindow)
{
    copyData(); // and no frame: the frames folder cannot be opened as a device
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = start("pairpose_ds", {}, kTrace);
    EXPECT_EQ(1, prog.wait(30.0));
    const std::string out = prog.output(), err = prog.errorOutput();
    EXPECT_NE(std::string::npos, err.find("MVFrameGrabber Error: ")) << err;
    EXPECT_EQ(std::string::npos, out.find("*** Camera Parameter ***")) << out;
    EXPECT_EQ(std::string::npos, out.find("Image size")) << out;
    EXPECT_EQ(0, windows.created()) << "a window was opened";
    expectOneOrderedShutdown(err);
}

// The marker-relation sample on both back-ends: when the frames stop coming,
// Escape is still acted on at once, and the loss is said once.
class PairPoseSourceGone : public PairPoseDs, public ::testing::WithParamInterface<const char *> {};

TEST_P(PairPoseSourceGone, EscapeIsActedOnWhileTheSourceIsGone)
{
    copyData();
    for (int i = 0; i < 3; i++) addFrame(pairFrame(i, true, true));
    Program &prog = start(GetParam());
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForRelations(prog, 1, 60.0)) << prog.output();
    // All images go at once, so that no round of the source finds some of them.
    ASSERT_EQ(0, std::rename(framesdir().c_str(), (framesdir() + ".gone").c_str()));
    // The source has found its folder empty; the program waits for frames.
    ASSERT_TRUE(prog.waitForErrorOutput("video source: cannot read image", 30.0))
        << prog.errorOutput();
    ASSERT_TRUE(x().key("Escape"));
    // Acted on within the wait of one call; the bound only leaves room for a
    // loaded machine.
    EXPECT_EQ(0, prog.wait(10.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_GE(frameRateIn(out), 0.0) << out;
    const int said = countOf(out, "Couldn't get the image\n");
    EXPECT_EQ(std::string(GetParam()) == "pairpose" ? 1 : 0, said) << out;
    EXPECT_EQ(1, countOf(prog.errorOutput(), "/f0000.png")) << prog.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, PairPoseSourceGone,
                         ::testing::Values("pairpose", "pairpose_ds"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

// Start-up failures end through the same shutdown, before any window opens.
class PairPoseDsRefusal : public PairPoseDs, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(PairPoseDsRefusal, PrintsTheMessageAndShutsDownOnce)
{
    const MissingFile &c = GetParam();
    addFrame(pairFrame(0, true, true));
    copyData({c.omit});
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = start(c.program, {}, kTrace);
    EXPECT_EQ(1, prog.wait(30.0));
    const std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find(c.message)) << out;
    EXPECT_EQ(c.camera_printed, out.find("*** Camera Parameter ***") != std::string::npos) << out;
    EXPECT_EQ(0, windows.created()) << "a window was opened";
    expectOneOrderedShutdown(prog.errorOutput());
}

INSTANTIATE_TEST_SUITE_P(Samples, PairPoseDsRefusal,
                         ::testing::Values(MissingFile{"pairpose_ds", "patt.kanji",
                                                       "pattern load error: Data/patt.kanji\n",
                                                       true},
                                           MissingFile{"pairpose_ds", "camera_para.dat",
                                                       "Camera parameter load error !!\n", false}),
                         missingFileName);

} // namespace
