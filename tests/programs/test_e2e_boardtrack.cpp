// The board tracker run as a user runs it, on rendered frames of the marker
// board at known poses with some markers under paper: a blue cube on every
// marker in view and a red one on every hidden marker where the object's pose
// puts it, the error lines, the debug view and its clearing, the threshold
// prompt answered on the console, and the refusal of a bad configuration.
#include "board_data.h"
#include "board_fixture.h"
#include "core_state.h"
#include "e2e_fixture.h"
#include "frame_render.h"
#include "program_trace.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

// The window: the 640x480 main area above a row of two 320x240 sub-windows.
const int kMainHeight = 480;

// A smooth closed loop in front of the camera, clear of the frame number at
// the top; the hidden markers change every six frames.
constexpr int kLoopFrames = 24;
void loopPose(int i, double board[3][4])
{
    const double t = 2.0 * 3.14159265358979323846 * i / kLoopFrames;
    facingPose(12.0 * std::sin(t), 10.0 * std::cos(t), 8.0 * std::sin(t), 30.0 * std::sin(t),
               15.0 + 10.0 * std::sin(2.0 * t), 520.0, board);
}
unsigned loopHidden(int i)
{
    const unsigned sets[4] = {0x00, 0x01, 0x14, 0x2a};
    return sets[i / 6];
}

Frame boardFrame(const double board[3][4], unsigned hidden, int code)
{
    Frame f = plainBackground();
    renderBoard(f, sampleCamera(), board, hidden);
    stampFrameCode(f, code);
    return f;
}

bool isCubeRed(const unsigned char *p)
{
    return p[0] > 60 && p[0] > p[1] + 40 && p[0] > p[2] + 40;
}

int countIn(const Screenshot &shot, int x0, int y0, int x1, int y1,
            bool (*is)(const unsigned char *))
{
    return findPixels(shot, x0, y0, x1, y1, is).count;
}

// Where the cube on marker i stands for the board pose, and whether the
// screenshot shows it there in the colour asked (blue: used in the estimate):
// most of a small patch around the cube's centre.
bool cubeShown(const Screenshot &shot, const double board[3][4], int i, bool blue)
{
    double conv[3][4];
    boardMarkerPose(board, i, conv);
    const Point2 c = expectedCubeCentre(conv);
    const int x = static_cast<int>(std::lround(c.x)), y = static_cast<int>(std::lround(c.y));
    return countIn(shot, x - 3, y - 3, x + 4, y + 4, blue ? isCubeBlue : isCubeRed) >= 30;
}

// A frame's markers found as the tracker finds them: its camera, processing
// modes, threshold and the board's patterns (slot[m] for marker m), which are
// freed and the core's state put back at the end of the scope.
struct BoardDetection {
    explicit BoardDetection(const Frame &frame)
    {
        MVParam cam = sampleCamera();
        mvInitCparam(&cam);
        mvImageProcMode = 1;
        mvFittingMode = 0;
        const std::string dir = std::string(MV_SOURCE_DIR) + "/bin/Data/multi/patt.";
        for (int m = 0; m < kBoardMarkers; m++)
            slot[m] = mvLoadPatt((dir + boardMarker(m).name).c_str());
        mvDetectMarkerLite(frame.data(), 100, &info, &num);
    }
    ~BoardDetection()
    {
        for (int m = 0; m < kBoardMarkers; m++) mvFreePatt(slot[m]);
    }
    BoardDetection(const BoardDetection &) = delete;
    BoardDetection &operator=(const BoardDetection &) = delete;

    CoreStateGuard guard; // first in, so last out: after the patterns are freed
    int slot[kBoardMarkers];
    MVMarkerInfo *info = nullptr;
    int num = 0;
};

// What the tracker makes of a frame's markers, found here as it finds them
// (its camera, processing modes, threshold and patterns): a hidden marker has
// a red cube; one in view is used, with a blue cube, when its detection has a
// confidence of 0.7 or more and it fits alone within 2.0. Markers near either
// limit (confidence below 0.8, fit above 1.5) may go either way with the
// previous pose's relabelling and are not judged.
enum class Cube { Blue, Red, Either };
struct FrameCubes {
    Cube cube[kBoardMarkers];
};
FrameCubes expectedCubes(const Frame &frame, unsigned hidden)
{
    const BoardDetection d(frame);
    FrameCubes out;
    for (int m = 0; m < kBoardMarkers; m++) {
        out.cube[m] = Cube::Red;
        if ((hidden >> m) & 1u) continue;
        int k = -1;
        for (int j = 0; j < d.num; j++)
            if (d.info[j].id == d.slot[m] && (k < 0 || d.info[j].cf > d.info[k].cf)) k = j;
        double center[2] = {0.0, 0.0}, conv[3][4];
        const double err = k < 0 ? -1.0 : mvGetTransMat(&d.info[k], center, kBoardMarkerSide, conv);
        out.cube[m] =
            k >= 0 && d.info[k].cf >= 0.8 && err >= 0.0 && err <= 1.5 ? Cube::Blue : Cube::Either;
    }
    return out;
}

// A marker whose pattern is not loaded, to the right of the board of loopPose(0):
// detected as a square, identified as none of the board's.
MarkerCorners addStranger(Frame &frame)
{
    static const Picture picture = randomBlockPicture(91u);
    double trans[3][4];
    facingPose(0.0, 0.0, 0.0, 205.0, 0.0, 520.0, trans);
    MarkerLook look;
    look.picture = &picture;
    look.width = 50.0;
    look.margin = 8.0;
    look.supersample = 3;
    return renderMarker(frame, sampleCamera(), trans, look);
}

// The squares the tracker detects in a frame, and how many of them carry one
// of the board's patterns.
int detectedSquares(const Frame &frame, int *identified)
{
    const BoardDetection d(frame);
    *identified = 0;
    for (int j = 0; j < d.num; j++) *identified += d.info[j].id >= 0;
    return d.num;
}

// The start of the threshold prompt.
const char kThresholdPrompt[] = "Enter new threshold value";

class BoardTrack : public ProgramTest {};

TEST_F(BoardTrack, CubesStandOnEveryMarkerBlueInViewRedUnderPaper)
{
    linkData();
    FrameCubes want[kLoopFrames];
    int judged = 0;
    for (int i = 0; i < kLoopFrames; i++) {
        double board[3][4];
        loopPose(i, board);
        const Frame f = boardFrame(board, loopHidden(i), i);
        want[i] = expectedCubes(f, loopHidden(i));
        for (Cube c : want[i].cube) judged += c != Cube::Either;
        addFrame(f);
    }
    ASSERT_GE(judged, kLoopFrames * kBoardMarkers * 8 / 10);
    Program &prog = start("boardtrack");
    ASSERT_TRUE(waitForWindow());

    int seen = 0, sets_seen = 0, last = -1;
    while (seen < 12) {
        // The next frame on the screen: another number than the last one judged.
        Screenshot shot;
        if (!waitForScreen(shot, [&](const Screenshot &s) {
                const int c = readFrameCode(s);
                return c >= 0 && c < kLoopFrames && c != last;
            }))
            break;
        ASSERT_EQ(640, shot.width);
        ASSERT_EQ(720, shot.height);
        const int code = readFrameCode(shot);
        last = code;
        double board[3][4];
        loopPose(code, board);
        for (int m = 0; m < kBoardMarkers; m++) {
            const Cube c = want[code].cube[m];
            if (c == Cube::Either) continue;
            EXPECT_TRUE(cubeShown(shot, board, m, c == Cube::Blue))
                << "frame " << code << " marker " << boardMarker(m).name
                << (c == Cube::Red ? " (hidden)" : "");
        }
        sets_seen |= 1 << (code / 6);
        seen++;
    }
    EXPECT_GE(seen, 6);
    EXPECT_GE(__builtin_popcount(sets_seen), 2) << "frames of too few hidden sets seen";

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_NE(std::string::npos, out.find("*** Camera Parameter ***\n")) << out;
    EXPECT_GT(countOf(out, "err = "), 10) << out;
    double err = -1.0;
    ASSERT_EQ(1, std::sscanf(out.c_str() + out.find("err = "), "err = %lf", &err));
    EXPECT_GE(err, 0.0);
    EXPECT_LE(err, 100.0);
    EXPECT_GT(frameRateIn(out), 0.5) << out;
}

TEST_F(BoardTrack, WithoutTheBoardOnlyTheCameraImageAndNoErrorLines)
{
    linkData();
    Frame f = plainBackground();
    stampFrameCode(f, 3);
    addFrame(f);
    Program &prog = start("boardtrack");
    ASSERT_TRUE(waitForWindow());
    // Any error line of the frame is printed before it is shown.
    Screenshot shot;
    ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) { return readFrameCode(s) == 3; }));
    EXPECT_EQ(0, countIn(shot, 0, 0, 640, kMainHeight, isCubeBlue));
    EXPECT_EQ(0, countIn(shot, 0, 0, 640, kMainHeight, isCubeRed));
    const unsigned char *p = shot.at(320, 300);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(200, p[2], 12);

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_EQ(0, countOf(out, "err = ")) << out;
    EXPECT_NE(std::string::npos, out.find(" (frame/sec)\n")) << out;
}

bool isBinary(const unsigned char *p)
{
    return (p[0] < 8 || p[0] > 247) && p[0] == p[1] && p[1] == p[2];
}
bool isBlack(const unsigned char *p)
{
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

TEST_F(BoardTrack, DebugViewShowsTheBinarisedImageAndLeavesNothingBehind)
{
    linkData();
    double board[3][4];
    loopPose(0, board);
    const unsigned hidden = 0x04;
    // With a marker that is none of the board's beside it: a square all the
    // same, outlined like the others.
    Frame frame = boardFrame(board, hidden, 0);
    const MarkerCorners stranger = addStranger(frame);
    int identified = 0;
    const int squares = detectedSquares(frame, &identified);
    ASSERT_EQ(identified + 1, squares) << "the stranger is no square";
    const FrameCubes want = expectedCubes(frame, hidden);
    // The same view as frames 0 and 1 in turn, so that the number on the
    // screen changes with every frame drawn.
    addFrame(frame);
    Frame second = boardFrame(board, hidden, 1);
    addStranger(second);
    addFrame(second);
    Program &prog = start("boardtrack");
    ASSERT_TRUE(waitForWindow());
    Screenshot shot;
    ASSERT_TRUE(waitForFreshFrame(shot));

    // The debug view is up once sub-window 1 shows the frame.
    ASSERT_TRUE(x().key("d"));
    ASSERT_TRUE(waitForScreen(shot, [](const Screenshot &s) {
        return readFrameCode(s, 0, kMainHeight, 0.5) >= 0;
    }));
    // Main area: the binarised image (black and white) with red squares on the
    // detected squares and wire cubes, so little of any cube colour.
    const int binary = countIn(shot, 0, 0, 640, kMainHeight, isBinary);
    EXPECT_GT(binary, 640 * kMainHeight * 8 / 10);
    EXPECT_LT(countIn(shot, 0, 0, 640, kMainHeight, isCubeBlue), 3000);
    const BoardView view = [&] {
        Frame f = plainBackground();
        return renderBoard(f, sampleCamera(), board, hidden);
    }();
    for (int m = 0; m <= kBoardMarkers; m++) {
        // Red on the marker's outline (its detected square) where it is in view.
        const Point2 *o = m < kBoardMarkers ? view.corners[m].observed : stranger.observed;
        int x0 = 640, y0 = kMainHeight, x1 = 0, y1 = 0;
        for (int k = 0; k < 4; k++) {
            x0 = std::min(x0, static_cast<int>(o[k].x) - 3);
            y0 = std::min(y0, static_cast<int>(o[k].y) - 3);
            x1 = std::max(x1, static_cast<int>(o[k].x) + 4);
            y1 = std::max(y1, static_cast<int>(o[k].y) + 4);
        }
        if (m < kBoardMarkers && ((hidden >> m) & 1u)) continue;
        EXPECT_GT(countIn(shot, x0, y0, x1, y1, isCubeRed), 100)
            << (m < kBoardMarkers ? boardMarker(m).name : "the stranger");
    }
    // Sub-window 1: the camera frame at half size, the background's colour.
    const unsigned char *p = shot.at(40, kMainHeight + 200);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(200, p[2], 12);

    // Off again: the sub-windows are black in every frame that follows (both
    // buffers were cleared), the main area shows the frame and solid cubes.
    ASSERT_TRUE(x().key("d"));
    int last = -1;
    for (int k = 0; k < 5; k++) {
        // The next frame: the frame shown again in the main area, under another
        // number than in the shot before.
        ASSERT_TRUE(waitForScreen(shot, [&](const Screenshot &s) {
            const int c = readFrameCode(s);
            return c >= 0 && c != last;
        }));
        last = readFrameCode(shot);
        EXPECT_EQ(320 * 240, countIn(shot, 0, kMainHeight, 320, 720, isBlack)) << "shot " << k;
        EXPECT_EQ(320 * 240, countIn(shot, 320, kMainHeight, 640, 720, isBlack)) << "shot " << k;
        for (int m = 0; m < kBoardMarkers; m++) {
            if (want.cube[m] == Cube::Either) continue;
            EXPECT_TRUE(cubeShown(shot, board, m, want.cube[m] == Cube::Blue))
                << boardMarker(m).name;
        }
    }

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    // A rate line for each 'd' and one at Escape.
    const std::string out = prog.output();
    EXPECT_EQ(3, countOf(out, " (frame/sec)\n")) << out;
}

TEST_F(BoardTrack, ThresholdPromptIsAnsweredOnTheConsole)
{
    linkData();
    double board[3][4];
    loopPose(3, board);
    // Frames 3 and 4 in turn, so that the screen shows when a frame is new.
    addFrame(boardFrame(board, 0u, 3));
    addFrame(boardFrame(board, 0u, 4));
    Program &prog = start("boardtrack");
    ASSERT_TRUE(waitForWindow());
    // The cubes of a frame drawn after all that was typed and answered so far.
    auto cubes = [&] {
        Screenshot shot;
        EXPECT_TRUE(waitForFreshFrame(shot));
        return countIn(shot, 0, 0, 640, kMainHeight, isCubeBlue);
    };
    ASSERT_GT(cubes(), 3000);

    // Not a number: the threshold stays and the rest of the line is dropped.
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForCount(prog, kThresholdPrompt, 1)) << prog.output();
    ASSERT_TRUE(prog.write("dark 40\n"));
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForCount(prog, kThresholdPrompt, 2)) << prog.output();
    EXPECT_EQ(2, countOf(prog.output(), "Enter new threshold value (current = 100): "))
        << prog.output();
    // Everything dark: no marker is found any more.
    ASSERT_TRUE(prog.write("250 and more\n"));
    EXPECT_EQ(0, cubes());
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForCount(prog, kThresholdPrompt, 3)) << prog.output();
    EXPECT_EQ(1, countOf(prog.output(), "(current = 250): ")) << prog.output();
    ASSERT_TRUE(prog.write("100\n"));
    EXPECT_GT(cubes(), 3000);

    // End of input at the prompt: the program goes on with its threshold.
    prog.closeInput();
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForCount(prog, kThresholdPrompt, 4)) << prog.output();
    EXPECT_EQ(3, countOf(prog.output(), "(current = 100): ")) << prog.output();
    EXPECT_GT(cubes(), 3000);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
}

// ---- The frame callback, traced ---------------------------------------------

// What the traced tracker does in a frame of the board beside a stranger
// marker, with the debug view or without, and with the error its estimate
// reports set by the trace (MV_TRACE_MULTI_ERROR).
struct BoardCall {
    const char *name;
    bool debug;
    const char *error;    // the error reported, or null for the estimate's own
    const char *err_line; // the line printed, or null for none
    bool cubes;           // the cubes are drawn
};

void PrintTo(const BoardCall &c, std::ostream *os)
{
    *os << c.name;
}

// Each frame: detection (without history) before the frame is shown; in the
// debug view the frame in sub-window (1, 1), the half-size binarised image in
// the main area and a square, 1 wide, on every detected square, identified or
// not; the estimate and its error line; at an error from 0 to 100 a cube of
// side 50 on each configured marker, red on the hidden one, wire cubes in the
// debug view; the buffers swapped.
Steps boardSteps(const BoardCall &c, int squares)
{
    Steps s = {"frame", "mvDetectMarkerLite " + std::to_string(squares)};
    if (c.debug) {
        s.insert(s.end(),
                 {"mvgDispImage frame 1 1", "mvgDispHalfImage debug 0 0", "glLineWidth 1"});
        s.insert(s.end(), squares, "mvgDrawSquare 0 0");
        s.push_back("glLineWidth 1");
    } else {
        s.push_back("mvgDispImage frame 0 0");
    }
    s.push_back("mvMultiGetTransMat *");
    if (c.err_line) s.push_back(c.err_line);
    if (c.cubes) {
        s.push_back("mvgDraw3dCamera 0 0");
        s.push_back("glClear depth");
        for (int m = 0; m < kBoardMarkers; m++) {
            s.insert(s.end(), {"mvgDraw3dCamera 0 0", "glLightfv 0 position 100 -200 200 0",
                               "glLightfv 0 ambient 0.1 0.1 0.1 0.1",
                               "glLightfv 0 diffuse 0.9 0.9 0.9 0.1"});
            if (m == 2) // the hidden one
                s.insert(s.end(),
                         {"glMaterialfv front specular 1 0 0 1", "glMaterialfv front shininess 50",
                          "glMaterialfv front ambient 1 0 0 1"});
            else
                s.insert(s.end(),
                         {"glMaterialfv front specular *", "glMaterialfv front shininess 50",
                          "glMaterialfv front ambient *"});
            s.push_back("glTranslatef 0 0 25");
            s.push_back(c.debug ? "glutWireCube 50" : "glutSolidCube 50");
        }
    }
    s.push_back("mvgSwapBuffers");
    return s;
}

class BoardCallback : public ProgramTest, public ::testing::WithParamInterface<BoardCall> {};

TEST_P(BoardCallback, DetectsShowsEstimatesAndDrawsAsDescribed)
{
    const BoardCall &c = GetParam();
    linkData();
    double board[3][4];
    loopPose(0, board);
    Frame frame = boardFrame(board, 0x04, 0);
    addStranger(frame);
    int identified = 0;
    const int squares = detectedSquares(frame, &identified);
    ASSERT_EQ(identified + 1, squares);
    addFrame(frame);
    std::vector<std::string> env;
    if (c.error) env.push_back(std::string("MV_TRACE_MULTI_ERROR=") + c.error);
    Program &prog = startTraced("boardtrack", {}, env);
    ASSERT_TRUE(waitForWindow());
    if (c.debug) { ASSERT_TRUE(typeKey("d")) << prog.output(); }
    const int before = countTrace(readTrace(prog.output()), TraceEvent::Idle);
    ASSERT_TRUE(waitForTrace(prog, TraceEvent::Idle, before + 12)) << prog.output();
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();

    // The calls after the key, the first two left out (begun before it).
    const std::vector<Steps> calls = callbackStepsAfterKeys(readTrace(prog.output()));
    ASSERT_GE(calls.size(), 8u);
    const Steps want = boardSteps(c, squares);
    for (size_t k = 2; k < calls.size(); k++) {
        std::string why;
        EXPECT_TRUE(stepsMatch(calls[k], want, &why)) << "call " << k << ", " << why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BoardCallback,
    ::testing::Values(BoardCall{"view", false, nullptr, "print err = *", true},
                      BoardCall{"debug_view", true, nullptr, "print err = *", true},
                      // The error limits: below 0 no estimate, 0 to 100 drawn.
                      BoardCall{"error_below_zero", false, "-0.000001", nullptr, false},
                      BoardCall{"error_zero", false, "0", "print err = 0.000000", true},
                      BoardCall{"error_at_the_limit", false, "100", "print err = 100.000000", true},
                      BoardCall{"error_above_the_limit", false, "100.000001",
                                "print err = 100.000001", false}),
    [](const ::testing::TestParamInfo<BoardCall> &info) { return std::string(info.param.name); });

// Data/ with the camera file and a board folder whose configuration is the
// given text (none when empty).
void writeBoardFolder(const std::string &workdir, const std::string &config)
{
    const fs::path src = fs::path(MV_SOURCE_DIR) / "bin" / "Data";
    const fs::path data = fs::path(workdir) / "Data";
    fs::create_directories(data / "multi");
    fs::copy_file(src / "camera_para.dat", data / "camera_para.dat");
    for (int i = 0; i < kBoardMarkers; i++) {
        const std::string name = std::string("patt.") + boardMarker(i).name;
        fs::copy_file(src / "multi" / name, data / "multi" / name);
    }
    if (config.empty()) return;
    ASSERT_TRUE(WriteBytes((data / "multi" / "marker.dat").string(), config));
}

class BadConfiguration : public ProgramTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(BadConfiguration, IsRefusedBeforeTheWindowOpens)
{
    std::string config = GetParam();
    if (config == "short") {
        // Six markers announced, two given.
        const std::string full = boardConfigText("Data/multi/");
        config = full.substr(0, full.find("# top row, right"));
    }
    writeBoardFolder(workdir(), config == "missing" ? "" : config);
    addFrame(plainBackground());
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = start("boardtrack");
    EXPECT_EQ(1, prog.wait(30.0));
    const std::string out = prog.output();
    const size_t msg = out.find("config data load error !!\n");
    ASSERT_NE(std::string::npos, msg) << out;
    const size_t cam = out.find("*** Camera Parameter ***");
    ASSERT_NE(std::string::npos, cam) << out;
    EXPECT_LT(cam, msg);
    EXPECT_EQ(0, windows.created()) << "a window was opened";
}

std::string badConfigurationName(const ::testing::TestParamInfo<const char *> &info)
{
    const char *const names[] = {"missing", "short", "count_not_a_number", "pattern_missing",
                                 "count_of_a_hundred_million"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Files, BadConfiguration,
                         ::testing::Values("missing", "short", "six\n", "1\nData/multi/patt.none\n",
                                           "100000000\n"),
                         badConfigurationName);

class MissingCamera : public ProgramTest {};

TEST_F(MissingCamera, IsRefusedBeforeTheConfigurationIsRead)
{
    addFrame(plainBackground());
    expectRefusal(
        MissingFile{"boardtrack", "camera_para.dat", "Camera parameter load error !!\n", false});
    EXPECT_EQ(std::string::npos, program().output().find("config data")) << program().output();
}

} // namespace
