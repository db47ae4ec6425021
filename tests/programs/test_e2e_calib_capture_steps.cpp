// Where the dot-grid calibrations hold, resume and end the capture among
// what they print, seen through lenswarp's traced build, which reports every
// capture start, stop and close as a "trace capture" line: held once a
// grabbed frame is copied and resumed once the session is live again, each
// before the help text or listing that tells the user what comes next.
#include "calib_e2e.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace mvtest;

namespace {

// The output without the lines of the frames asked for.
std::string withoutFrameLines(const std::string &out)
{
    std::istringstream in(out);
    std::string line, kept;
    while (std::getline(in, line)) {
        if (line == "trace frame" || line == "trace no frame") continue;
        kept += line + "\n";
    }
    return kept;
}

class CalibCaptureSteps : public CalibProgramTest {};

TEST_F(CalibCaptureSteps, ComeBeforeTheHelpAndTheListingTheyBelongTo)
{
    const GrabbedView view =
        renderGrabbedView(calibTestCamera(), DotBoard(), {32, 18, 0, 0, 0, 400});
    show(view.frame);
    Program &prog = startTraced("lenswarp");
    prog.closeInput();
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(prog.waitForOutput(helpStart(), 10.0)) << prog.output();

    // A grab thrown away, a grab marked and kept, the fit, the one check view.
    ASSERT_TRUE(waitForView(view));
    ASSERT_TRUE(x().xdotool(clickWords(1, 8, 8)));
    ASSERT_TRUE(prog.waitForOutput(helpMarking(), 20.0)) << prog.output();
    ASSERT_TRUE(x().xdotool(clickWords(3, 8, 8)));
    ASSERT_TRUE(waitForCount(prog, helpStart(), 2, 20.0)) << prog.output();
    const std::vector<Point2> dots = markView(view, 1, 150);
    ASSERT_TRUE(x().click(8, 8, 3));
    ASSERT_TRUE(prog.waitForOutput(helpChecking(1), 120.0)) << prog.output();
    ASSERT_TRUE(x().click(8, 8, 1));
    ASSERT_EQ(0, prog.wait(30.0)) << prog.output() << prog.errorOutput();

    const std::string out = withoutFrameLines(prog.output());
    const std::string start = "trace capture start\n", stop = "trace capture stop\n";
    const size_t at =
        expectInOrder(out, {helpStart() + start, stop + helpMarking(), start + helpStart(),
                            stop + helpMarking(), start + dotListing(1, dots, 6), helpWithFrames(),
                            stop + "trace capture close\n"});
    expectSearchPrintout(out, at);
    // Those steps and no others.
    EXPECT_EQ(3, countOf(out, start)) << out;
    EXPECT_EQ(3, countOf(out, stop)) << out;
    EXPECT_EQ(1, countOf(out, "trace capture close\n")) << out;
}

} // namespace
