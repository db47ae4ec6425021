// The continuous-pose sample run as a user runs it, on a moving marker from
// image files: the cube follows the marker in both pose modes, 'c' switches
// between them and every switch reports the frame rate. Its traced build shows
// which estimate each frame gets.
#include "e2e_fixture.h"
#include "frame_render.h"
#include "program_trace.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace mvtest;

namespace {

// Takes screenshots of a moving marker until `want` of them show the cube on
// frames with readable numbers, each number other than the one before (the
// first other than `after`), and returns the worst distance between the cube
// and where the frame's pose puts it.
double worstCubeError(const XSession &x, int want, int after, int *seen)
{
    double worst = 0.0;
    *seen = 0;
    int last = after;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (*seen < want && std::chrono::steady_clock::now() < end) {
        Screenshot shot;
        if (!x.screenshotWindow(shot)) continue;
        int code = readFrameCode(shot);
        PixelBlob blob = findBlue(shot);
        if (code < 0 || code >= kDefaultVideoFrames || code == last || blob.count < 500) continue;
        double trans[3][4];
        defaultVideoPose(code, trans);
        Point2 p = expectedCubeCentre(trans);
        worst = std::max(worst, std::hypot(p.x - blob.cx, p.y - blob.cy));
        (*seen)++;
        last = code;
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
    Screenshot shot;
    ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) {
        return readFrameCode(s) >= 0 && findBlue(s).count >= 500;
    }));

    int seen = 0;
    double continuous = worstCubeError(x(), 6, -1, &seen);
    ASSERT_GE(seen, 3);
    EXPECT_LT(continuous, 10.0);

    ASSERT_TRUE(x().key("c"));
    ASSERT_TRUE(x().screenshotWindow(shot));
    double oneshot = worstCubeError(x(), 6, readFrameCode(shot), &seen);
    ASSERT_GE(seen, 3);
    EXPECT_LT(oneshot, 10.0);
    std::printf("worst cube offset: continuous %.2f px, one shot %.2f px\n", continuous, oneshot);

    ASSERT_TRUE(x().key("c"));
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    std::string out = prog.output();
    size_t one = out.find("One shot mode: Using mvGetTransMat.\n");
    size_t cont = out.find("Continuous mode: Using mvGetTransMatCont.\n");
    ASSERT_NE(std::string::npos, one) << out;
    ASSERT_NE(std::string::npos, cont) << out;
    EXPECT_LT(one, cont);
    // Three rate lines: one per 'c' and one at Escape, each before its mode line.
    EXPECT_EQ(3, countOf(out, "(frame/sec)")) << out;
    EXPECT_LT(out.find("(frame/sec)"), one);
}

// What the trace shows per mode: estimates of each kind, and continuous ones
// in a frame that came after a request without a frame.
struct ModeCounts {
    int one_shot = 0, continuous = 0, continuous_after_no_frame = 0;
};

const char kOneShotLine[] = "One shot mode: Using mvGetTransMat.";
const char kContinuousLine[] = "Continuous mode: Using mvGetTransMatCont.";

// Checks every estimate of the trace against the rules of the sample: in
// continuous mode a frame whose handled predecessor found the marker gets the
// continuous estimate from the pose found last, every other frame a one-shot
// estimate; a request without a frame changes neither. Returns the counts of
// the modes in the order in which they were in force, from the start, and
// describes each estimate that breaks a rule in `wrong`.
std::vector<ModeCounts> checkEstimates(const std::vector<TraceEvent> &trace,
                                       std::vector<std::string> &wrong)
{
    std::vector<ModeCounts> modes(1);
    bool continuous_mode = true, found_before = false, found_now = false;
    bool no_frame = false, no_frame_before_this = false;
    const TraceEvent *last = nullptr;
    for (size_t i = 0; i < trace.size(); i++) {
        const TraceEvent &e = trace[i];
        if (e.kind == TraceEvent::Text && (e.text == kOneShotLine || e.text == kContinuousLine)) {
            continuous_mode = e.text == kContinuousLine;
            modes.emplace_back();
        } else if (e.kind == TraceEvent::Frame) {
            found_before = found_now;
            found_now = false;
            no_frame_before_this = no_frame;
            no_frame = false;
        } else if (e.kind == TraceEvent::NoFrame) {
            no_frame = true;
        } else if (e.kind == TraceEvent::OneShot || e.kind == TraceEvent::Continuous) {
            const bool cont = e.kind == TraceEvent::Continuous;
            const std::string where =
                "line " + std::to_string(i) + " (" + (continuous_mode ? "continuous" : "one-shot") +
                " mode, marker " + (found_before ? "" : "not ") + "found in the frame before): ";
            if (cont != (continuous_mode && found_before))
                wrong.push_back(where + (cont ? "continuous" : "one-shot") + " estimate");
            else if (cont && last && std::memcmp(e.prev, last->pose, sizeof e.prev) != 0)
                wrong.push_back(where + "continuous from another pose than the last");
            ModeCounts &m = modes.back();
            if (cont) {
                m.continuous++;
                m.continuous_after_no_frame += no_frame_before_this;
            } else {
                m.one_shot++;
            }
            found_now = true;
            last = &e;
        }
    }
    return modes;
}

// Waits until the output holds `mode_lines` lines that name a mode and, after
// the last of them (or from the start, for 0), at least n estimates.
bool waitForEstimates(Program &prog, int mode_lines, int n)
{
    return prog.waitForOutputWhere(
        [&](const std::string &out) {
            int lines = 0, estimates = 0;
            for (const TraceEvent &e : readTrace(out)) {
                if (e.text == kOneShotLine || e.text == kContinuousLine) {
                    lines++;
                    estimates = 0;
                } else if (e.kind == TraceEvent::OneShot || e.kind == TraceEvent::Continuous) {
                    estimates++;
                }
            }
            return lines >= mode_lines && estimates >= n;
        },
        60.0);
}

// Every n-th frame request comes back without a frame (0: none).
class Estimates : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(Estimates, FollowTheModeAndTheLastHandledFrame)
{
    // The marker in two frames, then three without it: the history reports a
    // lost marker for two more frames, so the third is a miss.
    linkData();
    double a[3][4], b[3][4];
    defaultVideoPose(0, a);
    defaultVideoPose(30, b);
    addFrame(frameWithMarker(a, 0));
    addFrame(frameWithMarker(b, 1));
    for (int code = 2; code < 5; code++) {
        Frame f = plainBackground();
        stampFrameCode(f, code);
        addFrame(f);
    }
    const int every = GetParam();
    Program &prog =
        startTraced("contshow", {}, {"MV_TRACE_NO_FRAME_EVERY=" + std::to_string(every)});
    ASSERT_TRUE(waitForWindow());

    // Four rounds of the five frames in each mode.
    ASSERT_TRUE(waitForEstimates(prog, 0, 16)) << prog.output();
    // Keys other than 'c' leave the mode alone.
    ASSERT_TRUE(x().key("a"));
    ASSERT_TRUE(x().key("C"));
    ASSERT_TRUE(x().key("c"));
    ASSERT_TRUE(waitForEstimates(prog, 1, 16)) << prog.output();
    ASSERT_TRUE(x().key("c"));
    ASSERT_TRUE(waitForEstimates(prog, 2, 16)) << prog.output();
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(30.0)) << prog.errorOutput();

    std::string out = prog.output();
    ASSERT_LT(out.find(kOneShotLine), out.find(kContinuousLine)) << out;
    std::vector<TraceEvent> trace = readTrace(out);
    std::vector<std::string> wrong;
    std::vector<ModeCounts> modes = checkEstimates(trace, wrong);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " estimates break the rules, the first "
                               << wrong.front() << "\nand the last " << wrong.back();
    ASSERT_EQ(3u, modes.size());
    for (int m : {0, 2}) {
        EXPECT_GT(modes[m].one_shot, 0) << "no frame after a miss in mode " << m;
        EXPECT_GT(modes[m].continuous, 0) << "no continuous estimate in mode " << m;
    }
    EXPECT_EQ(0, modes[1].continuous);
    EXPECT_GT(modes[1].one_shot, 0);
    if (every > 0) {
        EXPECT_GT(countTrace(trace, TraceEvent::NoFrame), 0);
        EXPECT_GT(modes[0].continuous_after_no_frame + modes[2].continuous_after_no_frame, 0);
    } else {
        EXPECT_EQ(0, countTrace(trace, TraceEvent::NoFrame));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, Estimates, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param ? "one_request_in_three_without_a_frame"
                                                           : "every_request_with_a_frame");
                         });

TEST_F(SampleProgram, EscapeBeforeAnyFramePrintsARateOfZero)
{
    expectZeroRateOnEarlyEscape("contshow");
}

TEST_F(SampleProgram, KeysOtherThanEscapeAndCDoNothing)
{
    double trans[3][4];
    defaultVideoPose(0, trans);
    addFrame(frameWithMarker(trans, 0));
    expectKeysIgnored("contshow", {"a", "q", "x", "C", "space", "Return", "Delete"});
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
