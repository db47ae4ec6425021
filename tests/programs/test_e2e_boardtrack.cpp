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
#include "sample_data.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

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
    CoreStateGuard guard;
    MVParam cam = sampleCamera();
    mvInitCparam(&cam);
    mvImageProcMode = 1;
    mvFittingMode = 0;
    int slot[kBoardMarkers];
    const std::string dir = std::string(MV_SOURCE_DIR) + "/bin/Data/multi/patt.";
    for (int m = 0; m < kBoardMarkers; m++)
        slot[m] = mvLoadPatt((dir + boardMarker(m).name).c_str());
    MVMarkerInfo *info = nullptr;
    int num = 0;
    mvDetectMarkerLite(frame.data(), 100, &info, &num);
    FrameCubes out;
    for (int m = 0; m < kBoardMarkers; m++) {
        out.cube[m] = Cube::Red;
        if ((hidden >> m) & 1u) continue;
        int k = -1;
        for (int j = 0; j < num; j++)
            if (info[j].id == slot[m] && (k < 0 || info[j].cf > info[k].cf)) k = j;
        double center[2] = {0.0, 0.0}, conv[3][4];
        const double err = k < 0 ? -1.0 : mvGetTransMat(&info[k], center, kBoardMarkerSide, conv);
        out.cube[m] =
            k >= 0 && info[k].cf >= 0.8 && err >= 0.0 && err <= 1.5 ? Cube::Blue : Cube::Either;
    }
    for (int m = 0; m < kBoardMarkers; m++) mvFreePatt(slot[m]);
    return out;
}

int occurrences(const std::string &out, const std::string &text)
{
    int n = 0;
    for (size_t pos = out.find(text); pos != std::string::npos; pos = out.find(text, pos + 1)) n++;
    return n;
}

// Waits until the program has shown the threshold prompt n times.
bool waitForPrompts(Program &prog, int n)
{
    return prog.waitForOutputWhere(
        [n](const std::string &out) { return occurrences(out, "Enter new threshold value") >= n; },
        30.0);
}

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
    EXPECT_GT(occurrences(out, "err = "), 10) << out;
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
    EXPECT_EQ(3, readFrameCode(shot));
    EXPECT_EQ(0, countIn(shot, 0, 0, 640, kMainHeight, isCubeBlue));
    EXPECT_EQ(0, countIn(shot, 0, 0, 640, kMainHeight, isCubeRed));
    const unsigned char *p = shot.at(320, 300);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(200, p[2], 12);

    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
    const std::string out = prog.output();
    EXPECT_EQ(0, occurrences(out, "err = ")) << out;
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
    const Frame frame = boardFrame(board, hidden, 0);
    const FrameCubes want = expectedCubes(frame, hidden);
    // The same view as frames 0 and 1 in turn, so that the number on the
    // screen changes with every frame drawn.
    addFrame(frame);
    addFrame(boardFrame(board, hidden, 1));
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
    for (int m = 0; m < kBoardMarkers; m++) {
        // Red on the marker's outline (its detected square) where it is in view.
        const Point2 *o = view.corners[m].observed;
        int x0 = 640, y0 = kMainHeight, x1 = 0, y1 = 0;
        for (int k = 0; k < 4; k++) {
            x0 = std::min(x0, static_cast<int>(o[k].x) - 3);
            y0 = std::min(y0, static_cast<int>(o[k].y) - 3);
            x1 = std::max(x1, static_cast<int>(o[k].x) + 4);
            y1 = std::max(y1, static_cast<int>(o[k].y) + 4);
        }
        if ((hidden >> m) & 1u) continue;
        EXPECT_GT(countIn(shot, x0, y0, x1, y1, isCubeRed), 100) << boardMarker(m).name;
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
    EXPECT_EQ(3, occurrences(out, " (frame/sec)\n")) << out;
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
    ASSERT_TRUE(waitForPrompts(prog, 1)) << prog.output();
    ASSERT_TRUE(prog.write("dark 40\n"));
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForPrompts(prog, 2)) << prog.output();
    EXPECT_EQ(2, occurrences(prog.output(), "Enter new threshold value (current = 100): "))
        << prog.output();
    // Everything dark: no marker is found any more.
    ASSERT_TRUE(prog.write("250 and more\n"));
    EXPECT_EQ(0, cubes());
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForPrompts(prog, 3)) << prog.output();
    EXPECT_EQ(1, occurrences(prog.output(), "(current = 250): ")) << prog.output();
    ASSERT_TRUE(prog.write("100\n"));
    EXPECT_GT(cubes(), 3000);

    // End of input at the prompt: the program goes on with its threshold.
    prog.closeInput();
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(waitForPrompts(prog, 4)) << prog.output();
    EXPECT_EQ(3, occurrences(prog.output(), "(current = 100): ")) << prog.output();
    EXPECT_GT(cubes(), 3000);
    ASSERT_TRUE(x().key("Escape"));
    EXPECT_EQ(0, prog.wait(20.0)) << prog.errorOutput();
}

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
    FILE *fp = std::fopen((data / "multi" / "marker.dat").c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs(config.c_str(), fp);
    std::fclose(fp);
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
