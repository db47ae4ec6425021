// The synthetic-image test run as a user runs it, from a build's bin folder, in
// its traced build: the three test images in turn on the space bar, one
// detection for each and its binarised image in the debug view, the mode
// lines, the frame-rate lines.
#include "e2e_fixture.h"

#include <MV/param.h>

#include "frame_render.h"
#include "program_trace.h"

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
        return waitForScreen(shot, [want](const Screenshot &s) {
            return s.width == 640 && s.height == 720 && want(s);
        });
    }
    // Starts the traced build from `folder`, so that every call of its frame
    // callback and every key it gets stands in its output.
    Program &startFrom(const std::string &folder)
    {
        runIn(folder);
        return startTraced("stripetrack");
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
    Program &prog = startFrom(MV_BIN_DIR);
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
    ASSERT_TRUE(typeKey("d"));
    ASSERT_TRUE(
        waitForWindowScreen([](const Screenshot &s) { return !isBlack(frameView(s)); }, shot));
    EXPECT_TRUE(showsRows(mainArea(shot)));
    EXPECT_TRUE(isBlack(binarisedView(shot)));

    ASSERT_TRUE(typeKey("space"));
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) { return showsColumns(mainArea(s)) && isBlack(binarisedView(s)); },
        shot))
        << "columns expected";

    ASSERT_TRUE(typeKey("space"));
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
    ASSERT_TRUE(typeKey("space"));
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) { return showsRows(mainArea(s)) && isBlack(binarisedView(s)); },
        shot))
        << "rows expected again";

    // Debug view off: both buffers cleared, the sub-windows black again.
    ASSERT_TRUE(typeKey("d"));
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
    EXPECT_EQ(3, countOf(out, modes)) << out;
    EXPECT_EQ(std::string::npos, out.find("MatchingPCAMode")) << out;

    // One detection at the start and one per space, none in the frames: in
    // the stripes nothing is dark, in the grid every cell is a square.
    std::vector<int> found;
    for (const TraceEvent &e : readTrace(out))
        if (e.kind == TraceEvent::Detect) found.push_back(e.markers);
    ASSERT_EQ(4u, found.size()) << out;
    EXPECT_EQ(0, found[0]);
    EXPECT_EQ(0, found[1]);
    EXPECT_GT(found[2], 0);
    EXPECT_EQ(0, found[3]);
    std::printf("squares found in the grid image: %d\n", found[2]);
}

TEST_F(Stripetrack, ModeKeysPrintTheRateThenTheFourModeLines)
{
    Program &prog = startFrom(MV_BIN_DIR);
    ASSERT_TRUE(waitForWindow());
    const char *keys[] = {"c", "c", "c", "d", "x", "q", "space", "d"};
    for (const char *key : keys) ASSERT_TRUE(typeKey(key)) << key << "\n" << prog.output();
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();

    auto modes = [](const char *draw) {
        return std::vector<std::string>{"FittingMode (Z): COMPENSATED IMAGE",
                                        "ProcMode (X)   : HALF IMAGE", draw,
                                        "TemplateMatchingMode (M)   : Color Template"};
    };
    const char *full = "DrawMode (C)   : TEXTURE MAPPING (FULL RESOLUTION)";
    const char *half = "DrawMode (C)   : TEXTURE MAPPING (HALF RESOLUTION)";
    const char *pixels = "DrawMode (C)   : GL_DRAW_PIXELS";
    // 'c' and 'd': the rate line, then the four lines (no principal-component
    // line); 'x', 'q' and space print nothing; Escape the rate line alone.
    const char *draws[] = {half, pixels, full, full, nullptr, nullptr, nullptr, full};
    std::vector<KeyAnswer> answers = keyAnswers(readTrace(prog.output()));
    ASSERT_EQ(9u, answers.size()) << prog.output();
    for (size_t k = 0; k < 8; k++) {
        const std::vector<std::string> &got = answers[k].lines;
        if (draws[k] == nullptr) {
            EXPECT_TRUE(got.empty()) << keys[k];
            continue;
        }
        ASSERT_EQ(5u, got.size()) << keys[k];
        EXPECT_TRUE(isRateLine(got[0])) << keys[k];
        EXPECT_EQ(modes(draws[k]), std::vector<std::string>(got.begin() + 1, got.end())) << keys[k];
    }
    ASSERT_EQ(1u, answers[8].lines.size());
    EXPECT_TRUE(isRateLine(answers[8].lines[0]));
    // The start-up printed the same four lines, with full-resolution textures.
    std::string out = prog.output();
    size_t start = out.find("FittingMode");
    ASSERT_NE(std::string::npos, start) << out;
    std::string want;
    for (const std::string &l : modes(full)) want += l + "\n";
    EXPECT_EQ(0, out.compare(start, want.size(), want)) << out;
}

TEST_F(Stripetrack, TheRateLineComesEveryHundredFrames)
{
    Program &prog = startFrom(MV_BIN_DIR);
    ASSERT_TRUE(waitForWindow());
    auto rates = [](const std::string &out) {
        int n = 0;
        for (const TraceEvent &e : readTrace(out)) n += isRateLine(e.text);
        return n;
    };
    ASSERT_TRUE(prog.waitForOutputWhere([&](const std::string &o) { return rates(o) >= 3; }, 60.0))
        << prog.output().substr(0, 2000);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();

    // The 101st call of the frame callback prints the line for the first 100
    // frames before it shows its own; every hundred calls after that, one more.
    std::vector<int> calls_before; // calls up to each rate line since the one before
    int calls = 0;
    for (const TraceEvent &e : readTrace(prog.output())) {
        if (e.kind == TraceEvent::Idle) calls++;
        if (e.kind == TraceEvent::Key) break; // Escape
        if (isRateLine(e.text)) {
            calls_before.push_back(calls);
            calls = 0;
        }
    }
    ASSERT_GE(calls_before.size(), 3u);
    EXPECT_EQ(101, calls_before[0]);
    for (size_t i = 1; i < calls_before.size(); i++) EXPECT_EQ(100, calls_before[i]) << i;
}

// 'd' and 'c' set the count back to 0, so the rate line comes at the 101st
// call after them.
TEST_F(Stripetrack, DebugAndDrawingKeysRestartTheCountOfAHundredFrames)
{
    Program &prog = startFrom(MV_BIN_DIR);
    ASSERT_TRUE(waitForWindow());
    const char *keys[] = {"d", "c", "d", "c"};
    for (int k = 0; k < int(std::size(keys)); k++) {
        ASSERT_TRUE(typeKey(keys[k])) << keys[k];
        ASSERT_TRUE(prog.waitForOutputWhere(
            [k](const std::string &o) {
                return countTraceToRateLine(readTrace(o), k, TraceEvent::Idle) >= 0;
            },
            60.0));
    }
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::vector<TraceEvent> trace = readTrace(prog.output());
    for (int k = 0; k < int(std::size(keys)); k++)
        EXPECT_EQ(101, countTraceToRateLine(trace, k, TraceEvent::Idle))
            << "after '" << keys[k] << "'";
}

TEST_F(Stripetrack, ShowsItsOwnImageSizeWhateverTheCameraFileHolds)
{
    MVParam small = testCamera(320, 240);
    Program &prog = startFrom(buildBinFolder(&small));
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    std::string out = prog.output();
    EXPECT_EQ(0u, out.find("Image size (x,y) = (640,480)\n")) << out;
    EXPECT_NE(std::string::npos, out.find("SIZE = 640, 480\n")) << out;
}

TEST_F(Stripetrack, WithoutTheCameraFileItEndsBeforeOpeningAWindow)
{
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = startFrom(buildBinFolder(nullptr));
    EXPECT_EQ(1, prog.wait(30.0));
    EXPECT_EQ("Image size (x,y) = (640,480)\nCamera parameter load error !!\n", prog.output());
    EXPECT_EQ(0, windows.created());
}

} // namespace
