// The synthetic-image test run as a user runs it, from a build's bin folder:
// the three test images in turn on the space bar, the binarised image of each
// image's detection in the debug view, the mode lines, the frame-rate lines.
#include "e2e_fixture.h"

#include <MV/param.h>

#include "frame_render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

// What a part of the window shows.
struct Area {
    double mean = 0.0; // mean brightness, 0 to 255
    double across = 0; // share of pixels whose right-hand neighbour differs strongly
    double down = 0;   // share of pixels whose neighbour below differs strongly
};

Area areaOf(const Screenshot &shot, int x0, int y0, int x1, int y1)
{
    Area a;
    long n = 0, across = 0, down = 0;
    auto v = [&](int x, int y) { return int(shot.at(x, y)[1]); };
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            a.mean += v(x, y);
            across += std::abs(v(x, y) - v(x + 1, y)) > 100;
            down += std::abs(v(x, y) - v(x, y + 1)) > 100;
            n++;
        }
    a.mean /= n;
    a.across = double(across) / n;
    a.down = double(down) / n;
    return a;
}

// The main area (the test image, shown as a distortion-corrected texture) and
// the sub-windows below it: (1, 1) the test image at half size, (2, 1) the
// binarised image of the last detection.
Area mainArea(const Screenshot &s)
{
    return areaOf(s, 100, 100, 540, 380);
}
Area frameView(const Screenshot &s)
{
    return areaOf(s, 20, 500, 300, 700);
}
Area binarisedView(const Screenshot &s)
{
    return areaOf(s, 340, 500, 620, 700);
}

bool showsRows(const Area &a)
{
    return a.down > 0.5 && a.down > 4 * a.across;
}
bool showsColumns(const Area &a)
{
    return a.across > 0.5 && a.across > 4 * a.down;
}
bool showsGrid(const Area &a)
{
    return a.mean < 60 && a.across < 0.1 && a.down < 0.1;
}
bool isBlack(const Area &a)
{
    return a.mean < 5;
}
// The dark cells of the grid binarise to 255: mostly white with dark lines.
bool showsGridCells(const Area &a)
{
    return a.mean > 150;
}

class Stripetrack : public ProgramTest {
protected:
    // Screenshots of the whole window until `want` holds for one.
    bool waitForWindowScreen(bool (*want)(const Screenshot &), Screenshot &shot)
    {
        return waitForScreen(
            [want](const Screenshot &s) { return s.width == 640 && s.height == 720 && want(s); },
            shot);
    }
    // The layout the README gives: started from <build>/<config>/bin, with
    // <build>/bin/Data holding the camera file (none when `camera` is null).
    std::string buildBinFolder(MVParam *camera)
    {
        fs::path build = fs::path(workdir()) / "build";
        fs::create_directories(build / "bin" / "Data");
        std::string cam = (build / "bin" / "Data" / "camera_para.dat").string();
        if (camera != nullptr) { EXPECT_EQ(0, mvParamSave(cam.c_str(), 1, camera)); }
        return (build / "release" / "bin").string();
    }
};

TEST_F(Stripetrack, TheBuildGivesItsCameraPathFromTheBinFolder)
{
    // Build folders inside the source tree link <build>/bin/Data to the
    // shipped data, so that "../../bin/Data/camera_para.dat" opens from
    // <build>/<config>/bin.
    fs::path bin = fs::weakly_canonical(MV_BIN_DIR);
    fs::path src = fs::weakly_canonical(MV_SOURCE_DIR);
    if (bin.string().rfind(src.string() + "/", 0) != 0) GTEST_SKIP() << "build outside the sources";
    EXPECT_TRUE(fs::exists(bin / ".." / ".." / "bin" / "Data" / "camera_para.dat"));
}

TEST_F(Stripetrack, SpaceStepsThroughTheImagesAndEachIsDetectedOnce)
{
    Program &prog = startIn(MV_BIN_DIR, "stripetrack");
    ASSERT_TRUE(waitForWindow());
    Screenshot shot;

    // The rows image, no debug view: the sub-windows stay black.
    ASSERT_TRUE(
        waitForWindowScreen([](const Screenshot &s) { return showsRows(mainArea(s)); }, shot))
        << "main area: down " << mainArea(shot).down << " across " << mainArea(shot).across;
    EXPECT_TRUE(isBlack(frameView(shot)));
    EXPECT_TRUE(isBlack(binarisedView(shot)));

    // Debug view on: the image at half size, and its binarised image, in
    // which nothing is dark: every second row and column is read, all light.
    ASSERT_TRUE(x().key("d"));
    ASSERT_TRUE(
        waitForWindowScreen([](const Screenshot &s) { return !isBlack(frameView(s)); }, shot));
    EXPECT_TRUE(showsRows(mainArea(shot)));
    EXPECT_TRUE(isBlack(binarisedView(shot)));

    ASSERT_TRUE(x().key("space"));
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) { return showsColumns(mainArea(s)) && isBlack(binarisedView(s)); },
        shot))
        << "columns expected";

    ASSERT_TRUE(x().key("space"));
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) {
            return showsGrid(mainArea(s)) && showsGridCells(binarisedView(s));
        },
        shot))
        << "grid expected; binarised mean " << binarisedView(shot).mean;
    // No pattern is loaded, so no square is identified and none is outlined.
    int red = 0;
    for (int y = 480; y < 720; y++)
        for (int x = 320; x < 640; x++) {
            const unsigned char *p = shot.at(x, y);
            red += p[0] > 150 && p[1] < 80 && p[2] < 80;
        }
    EXPECT_EQ(0, red);

    // Back to the rows: detected again, nothing dark in the binarised image.
    ASSERT_TRUE(x().key("space"));
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) { return showsRows(mainArea(s)) && isBlack(binarisedView(s)); },
        shot))
        << "rows expected again";

    // Debug view off: both buffers cleared, the sub-windows black again.
    ASSERT_TRUE(x().key("d"));
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) {
            return isBlack(frameView(s)) && isBlack(binarisedView(s)) && showsRows(mainArea(s));
        },
        shot));

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_EQ(0u, out.find("Image size (x,y) = (640,480)\n*** Camera Parameter ***\n")) << out;
    // Space prints nothing: the start-up block and one per 'd'.
    std::string modes = "FittingMode (Z): COMPENSATED IMAGE\n"
                        "ProcMode (X)   : HALF IMAGE\n"
                        "DrawMode (C)   : TEXTURE MAPPING (FULL RESOLUTION)\n"
                        "TemplateMatchingMode (M)   : Color Template\n";
    int blocks = 0;
    for (size_t pos = out.find(modes); pos != std::string::npos; pos = out.find(modes, pos + 1))
        blocks++;
    EXPECT_EQ(3, blocks) << out;
    EXPECT_EQ(std::string::npos, out.find("MatchingPCAMode")) << out;
}

TEST_F(Stripetrack, ModeKeysPrintTheRateThenTheFourModeLines)
{
    Program &prog = startIn(MV_BIN_DIR, "stripetrack");
    ASSERT_TRUE(waitForWindow());
    for (const char *key : {"c", "c", "c", "d", "x", "q", "d"}) {
        ASSERT_TRUE(x().key(key));
        sleepSeconds(0.3);
    }
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();

    // Every key block: a rate line, then the four mode lines. Periodic rate
    // lines may stand anywhere between the blocks; drop them.
    std::vector<std::string> lines = outputLines(prog.output());
    std::vector<std::string> kept;
    for (size_t i = 0; i < lines.size(); i++) {
        bool block_follows = i + 1 < lines.size() && lines[i + 1].rfind("FittingMode", 0) == 0;
        if (isRateLine(lines[i]) && !block_follows && i + 1 < lines.size()) continue;
        kept.push_back(isRateLine(lines[i]) ? "rate" : lines[i]);
    }
    const char *draw[] = {"DrawMode (C)   : TEXTURE MAPPING (FULL RESOLUTION)",
                          "DrawMode (C)   : TEXTURE MAPPING (HALF RESOLUTION)",
                          "DrawMode (C)   : GL_DRAW_PIXELS",
                          "DrawMode (C)   : TEXTURE MAPPING (FULL RESOLUTION)"};
    std::vector<std::string> want;
    // Start-up block, three 'c', two 'd' ('x' and 'q' are not keys of this
    // program), the Escape rate line.
    for (int block = 0; block < 6; block++) {
        if (block > 0) want.push_back("rate");
        want.push_back("FittingMode (Z): COMPENSATED IMAGE");
        want.push_back("ProcMode (X)   : HALF IMAGE");
        want.push_back(draw[block < 4 ? block : 3]);
        want.push_back("TemplateMatchingMode (M)   : Color Template");
    }
    want.push_back("rate");
    ASSERT_GE(kept.size(), want.size()) << prog.output();
    std::vector<std::string> tail(kept.end() - want.size(), kept.end());
    EXPECT_EQ(want, tail) << prog.output();
}

TEST_F(Stripetrack, TheRateLineComesEveryHundredFrames)
{
    // One buffer swap per frame; the window's start swaps twice before the first.
    Program &prog = startIn(MV_BIN_DIR, "stripetrack", {}, {swapCounterEnv()});
    ASSERT_TRUE(waitForWindow());
    sleepSeconds(3.0);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();

    std::vector<int> swaps_before; // swaps between a rate line and the one before it
    int swaps = 0;
    for (const std::string &line : outputLines(prog.output())) {
        if (line == "[swap]") swaps++;
        if (isRateLine(line)) {
            swaps_before.push_back(swaps);
            swaps = 0;
        }
    }
    // Periodic lines, then the Escape line.
    ASSERT_GE(swaps_before.size(), 3u) << prog.output().substr(0, 2000);
    EXPECT_EQ(102, swaps_before[0]);
    for (size_t i = 1; i + 1 < swaps_before.size(); i++) EXPECT_EQ(100, swaps_before[i]) << i;
    EXPECT_LE(swaps_before.back(), 100);
}

TEST_F(Stripetrack, ShowsItsOwnImageSizeWhateverTheCameraFileHolds)
{
    MVParam small = testCamera(320, 240);
    Program &prog = startIn(buildBinFolder(&small), "stripetrack");
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_EQ(0u, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_NE(std::string::npos, out.find("SIZE = 640, 480\n")) << out;
}

TEST_F(Stripetrack, WithoutTheCameraFileItEndsBeforeOpeningAWindow)
{
    Program &prog = startIn(buildBinFolder(nullptr), "stripetrack");
    EXPECT_EQ(0, prog.wait(30.0));
    EXPECT_EQ("Image size (x,y) = (640,480)\nCamera parameter load error !!\n", prog.output());
    EXPECT_FALSE(x().waitForWindow(0.5));
}

} // namespace
