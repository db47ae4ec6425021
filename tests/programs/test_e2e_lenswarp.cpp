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

// Patches of known darkness in the top right corner, away from the board:
// 148 (dark from threshold 145 down), 254 (dark from 250 down) and 255.
const Point2 kPatch148{600, 20}, kPatch254{620, 20}, kPatch255{600, 40};

Frame withPatches(Frame frame)
{
    fillRect(frame, 596, 16, 604, 24, gray(107)); // (765 - 321) / 3 = 148
    fillRect(frame, 616, 16, 624, 24, gray(1));   // (765 - 3) / 3 = 254
    fillRect(frame, 596, 36, 604, 44, gray(0));
    return frame;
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

    // Escape and 't' do nothing. On a grabbed frame the patch of darkness 148
    // is no dot at 150 but one at 145; at 255 (reached and held by 26 presses
    // of '2') only the black patch is, and at 250 the one of 254 as well.
    // Then the frame is thrown away and the threshold set back to 150.
    std::string words = keys("Escape t") + clickWords(1, 8, 8) +
                        clickWords(1, int(kPatch148.x), int(kPatch148.y)) + keys("1") +
                        clickWords(1, int(kPatch148.x), int(kPatch148.y)) + keys(repeat("2", 26)) +
                        clickWords(1, int(kPatch254.x), int(kPatch254.y)) +
                        clickWords(1, int(kPatch255.x), int(kPatch255.y)) + keys("1") +
                        clickWords(1, int(kPatch254.x), int(kPatch254.y)) + clickWords(3, 8, 8) +
                        keys(repeat("1", 21));
    ASSERT_TRUE(x().xdotool(words));
    ASSERT_TRUE(waitForCount(prog, helpStart(), 2, 20.0)) << prog.output();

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
                                    " # 0/24\n", " # 1/24\n", " # 1/24\n", " # 2/24\n", " # 3/24\n",
                                    helpStart(), helpMarking()});
    for (size_t i = 0; i < views.size(); i++)
        at = expectInOrder(out, {dotListing(int(i) + 1, dots[i], 6), helpWithFrames()}, at);
    at = expectSearchPrintout(out, at);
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
