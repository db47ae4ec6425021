// lenswarp and lenswarp_ds driven as a user drives them, up to the printed
// distortion factors: views of the dot board from an image folder (through the
// capture interface, or as device 0 of the frame grabber), rubber bands around
// the dots, the search, the check views and the quit after the last one. They
// differ from dotboard in their threshold (150), their keys (no Escape, no
// threshold prompt) and in writing no file.
#include "calib_e2e.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

// Board views: tilt, its direction and spin in degrees, position in mm.
const BoardView kViews[] = {{30, 350, 3, 0, 0, 390},
                            {37, 106, -8, 6, -4, 400},
                            {37, 221, 10, -6, 6, 380}};

// Patches of known darkness in the top right corner, away from the board,
// pairs at and one below the thresholds the test sets: 150 at the start, 145
// after '1', 255 after enough '2', 250 after '1' again.
const int kPatchDarkness[8] = {150, 149, 145, 144, 255, 254, 250, 249};

Point2 patch(int k)
{
    return Point2{560.0 + 20.0 * (k % 4), 20.0 + 20.0 * (k / 4)};
}

Frame withPatches(Frame frame)
{
    for (int k = 0; k < 8; k++) {
        const int px = int(patch(k).x), py = int(patch(k).y);
        fillRect(frame, px - 4, py - 4, px + 4, py + 4, gray(uint8_t(255 - kPatchDarkness[k])));
    }
    return frame;
}

std::string clickPatch(int k)
{
    return clickWords(1, int(patch(k).x), int(patch(k).y));
}

std::string keys(const std::string &names)
{
    return "windowfocus --sync $W key " + names + " ";
}

std::string repeat(const char *key, int n)
{
    std::string s;
    for (int i = 0; i < n; i++) s += std::string(key) + " ";
    return s;
}

struct ProgramName {
    const char *name;
};

void PrintTo(const ProgramName &p, std::ostream *os)
{
    *os << p.name;
}

class Lenswarp : public CalibProgramTest, public ::testing::WithParamInterface<ProgramName> {};

TEST_P(Lenswarp, MeasuresTheDistortionFromThreeViewsAndQuitsAfterTheLastCheck)
{
    const MVParam cam = calibTestCamera();
    const DotBoard board;
    std::vector<GrabbedView> views;
    for (const BoardView &v : kViews) {
        views.push_back(renderGrabbedView(cam, board, v));
        views.back().frame = withPatches(views.back().frame);
    }
    show(views[0].frame);

    Program &prog = startAnswered(GetParam().name, "40\n");
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(prog.waitForOutput(helpStart(), 10.0)) << prog.output();

    // Escape and 't' do nothing. On a grabbed frame a click on a patch is a
    // dot when its darkness is at least the threshold: 150 at the start, 145
    // after '1', 255 after 26 presses of '2' (held there), 250 after '1'.
    // Then the frame is thrown away and the threshold set back to 150.
    std::string words = keys("Escape t") + clickWords(1, 8, 8) + clickPatch(0) + clickPatch(1) +
                        keys("1") + clickPatch(2) + clickPatch(3) + keys(repeat("2", 26)) +
                        clickPatch(4) + clickPatch(5) + keys("1") + clickPatch(6) + clickPatch(7) +
                        clickWords(3, 8, 8) + keys(repeat("1", 20));
    ASSERT_TRUE(x().xdotool(words));
    ASSERT_TRUE(waitForCount(prog, helpStart(), 2, 20.0)) << prog.output();
    {
        // Each pair: the patch at the threshold is a dot, the one below is not.
        const std::string out = prog.output();
        std::vector<std::string> counts;
        for (size_t at = out.find(" # "); at != std::string::npos; at = out.find(" # ", at + 1))
            counts.push_back(out.substr(at, out.find('\n', at) - at));
        const std::vector<std::string> want = {" # 1/24", " # 1/24", " # 2/24", " # 2/24",
                                               " # 3/24", " # 3/24", " # 4/24", " # 4/24"};
        EXPECT_EQ(want, counts) << out;
    }

    std::vector<std::vector<Point2>> dots;
    for (size_t i = 0; i < views.size(); i++) {
        show(views[i].frame);
        dots.push_back(markView(views[i], int(i) + 1, 150));
    }
    ASSERT_TRUE(x().click(8, 8, 3));
    ASSERT_TRUE(prog.waitForOutput("   1/3.\n-----------\n", 120.0)) << prog.output();
    ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_TRUE(prog.waitForOutput("   2/3.\n", 10.0)) << prog.output();
    ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_TRUE(prog.waitForOutput("\nLeft Mouse Button: Quit.\n", 10.0)) << prog.output();
    EXPECT_TRUE(prog.running());
    ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();

    const std::string out = prog.output();
    size_t at = expectInOrder(out, {"Image size (x,y) = (640,480)\n", helpStart(), helpMarking(),
                                    " # 4/24\n", helpStart(), helpMarking()});
    for (size_t i = 0; i < views.size(); i++)
        at = expectInOrder(out, {dotListing(int(i) + 1, dots[i], 6), helpWithFrames()}, at);
    // The search of the distortion programs: its errors are plain sums.
    at = expectSearchPrintout(out, at);
    expectSearchScore(out, dots, calibDistErrorSum);
    expectInOrder(out, {helpChecking(3), "   2/3.\n", "\nLeft Mouse Button: Quit.\n"}, at);
    EXPECT_EQ(std::string::npos, out.find("Enter new threshold")) << out;
    EXPECT_EQ(std::string::npos, out.find("Input the length")) << out;
    EXPECT_EQ(std::string::npos, out.find("-- loop:")) << out;
    EXPECT_EQ(std::string::npos, out.find("Fielname")) << out;
    EXPECT_TRUE(fs::is_empty(workdir()));

    double x0 = NAN, y0 = NAN, f = NAN;
    std::sscanf(out.c_str() + out.find("Center X: "),
                "Center X: %lf\n       Y: %lf\nDist Factor: %lf", &x0, &y0, &f);
    std::printf("%s: centre (%.2f, %.2f) f %.2f (true (%.1f, %.1f) %.1f)\n", GetParam().name, x0,
                y0, f, cam.dist_factor[0], cam.dist_factor[1], cam.dist_factor[2]);
    // Bounds a few times the errors measured (1.0, 1.5 and 0.1).
    EXPECT_NEAR(cam.dist_factor[0], x0, 3.0);
    EXPECT_NEAR(cam.dist_factor[1], y0, 3.0);
    EXPECT_NEAR(cam.dist_factor[2], f, 2.5);
}

INSTANTIATE_TEST_SUITE_P(Programs, Lenswarp,
                         ::testing::Values(ProgramName{"lenswarp"}, ProgramName{"lenswarp_ds"}),
                         [](const ::testing::TestParamInfo<ProgramName> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
