// The mode-switching sample run as a user runs it: objects from object data
// files drawn on rendered markers, the mode keys and their printed lines, the
// frame-rate line every 30 frames, the options and the object file rules. The
// traced build shows which frames and keys it handled between its lines.
#include "board_data.h"
#include "e2e_fixture.h"
#include "frame_render.h"
#include "image_files.h"
#include "program_trace.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

// The red of the lit objects, from their dark side to their highlights.
bool isObjectRed(const unsigned char *p)
{
    return p[0] > 50 && p[0] > p[1] + 30 && p[0] > p[2] + 30;
}

// Red and blue pixels inside a rectangle of the screenshot.
struct Colours {
    int red = 0, blue = 0;
};
Colours coloursIn(const Screenshot &shot, int x0, int y0, int x1, int y1)
{
    Colours c;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            c.red += isObjectRed(shot.at(x, y));
            c.blue += isCubeBlue(shot.at(x, y));
        }
    return c;
}

// The vemo marker on the left, the kanji marker on the right of the view.
void vemoPose(double trans[3][4])
{
    facingPose(-25.0, 10.0, 15.0, -105.0, 0.0, 460.0, trans);
}
void kanjiPose(double trans[3][4])
{
    facingPose(-25.0, -10.0, -20.0, 105.0, 0.0, 460.0, trans);
}

Frame sampleMarkersFrame(bool vemo, bool kanji)
{
    static const Picture vemo_picture = vemoPicture();
    static const Picture kanji_picture = kanjiPicture();
    Frame frame = plainBackground();
    double trans[3][4];
    vemoPose(trans);
    if (vemo) renderSampleMarker(frame, vemo_picture, trans);
    kanjiPose(trans);
    if (kanji) renderSampleMarker(frame, kanji_picture, trans);
    return frame;
}

std::string usageText(const std::string &exe)
{
    return "Usage: " + exe +
           " [options]\n   Options:\n      -c <camera parameter filename>\n"
           "      -o <object data filename>\n\n";
}

const char *const kModeLinesAtStart[] = {"FittingMode (Z): INPUT IMAGE",
                                         "ProcMode (X)   : FULL IMAGE",
                                         "DrawMode (C)   : GL_DRAW_PIXELS",
                                         "TemplateMatchingMode (M)   : Color Template",
                                         "MatchingPCAMode (P)   : Without PCA"};

class Objectshow : public ProgramTest {
protected:
    // An object data file in the working folder.
    std::string writeObjects(const std::string &name, const std::string &text)
    {
        fs::path path = fs::path(workdir()) / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(WriteBytes(path.string(), text));
        return name;
    }
    // Starts the traced objectshow with the arguments and waits for its window.
    Program &startShowing(const std::vector<std::string> &args)
    {
        Program &prog = startTraced("objectshow", args);
        EXPECT_TRUE(waitForWindow());
        return prog;
    }
    // The same with Data/ as shipped, the two sample markers in view and one
    // object, the cube on the vemo marker.
    Program &startWithOneCube()
    {
        copyData();
        addFrame(sampleMarkersFrame(true, true));
        writeObjects("objects", "1\ncube\nData/patt.vemo\n80.0\n");
        return startShowing({"-o", "objects"});
    }
    // Screenshots of the whole window until `want` holds for one.
    bool waitForWindowScreen(bool (*want)(const Screenshot &), Screenshot &shot)
    {
        return waitForScreen(shot, [want](const Screenshot &s) {
            return s.width == 640 && s.height == 720 && want(s);
        });
    }
    // Runs objectshow for some frames, captures its window and ends it.
    Program &runAndCapture(const std::vector<std::string> &args, Screenshot &shot, int frames)
    {
        Program &prog = startShowing(args);
        EXPECT_TRUE(waitForTrace(prog, TraceEvent::Frame, frames)) << prog.output();
        EXPECT_TRUE(x().screenshotWindow(shot));
        EXPECT_EQ(0, quit(prog, 20.0)) << prog.errorOutput();
        return prog;
    }
    static void expectNoObjectIn(const Screenshot &shot)
    {
        ASSERT_EQ(720, shot.height);
        Colours c = coloursIn(shot, 0, 0, 640, 480);
        EXPECT_EQ(0, c.red);
        EXPECT_EQ(0, c.blue);
    }
};

// Where the shipped object data puts the four types: the vemo marker (blue
// cube) at the top left, the kanji marker (sphere) at the top right, the
// board's ring marker (torus) at the bottom left and its stairs marker (cone)
// at the bottom right, each in its own quarter of the view.
enum Shape { CUBE, SPHERE, TORUS, CONE };
struct PlacedObject {
    double tx, ty; // marker centre, in camera coordinates at depth 520
    Shape shape;
};
const PlacedObject kPlaced[4] = {{-110.0, -80.0, CUBE},
                                 {110.0, -80.0, SPHERE},
                                 {-110.0, 80.0, TORUS},
                                 {110.0, 80.0, CONE}};

// Points on the surface of each shape as objectshow draws it on its marker.
std::vector<std::array<double, 3>> shapePoints(Shape shape)
{
    const double pi = 3.14159265358979323846;
    std::vector<std::array<double, 3>> pts;
    for (int a = 0; a < 48; a++)
        for (int b = 0; b <= 24; b++) {
            double u = 2.0 * pi * a / 48, v = pi * b / 24, w = 2.0 * pi * b / 24;
            switch (shape) {
            case CUBE:
                pts.push_back(
                    {(a & 1) ? 25.0 : -25.0, (a & 2) ? 25.0 : -25.0, (a & 4) ? 50.0 : 0.0});
                break;
            case SPHERE:
                pts.push_back({40.0 * std::sin(v) * std::cos(u), 40.0 * std::sin(v) * std::sin(u),
                               40.0 + 40.0 * std::cos(v)});
                break;
            case TORUS:
                pts.push_back({(40.0 + 10.0 * std::cos(w)) * std::cos(u),
                               (40.0 + 10.0 * std::cos(w)) * std::sin(u),
                               10.0 + 10.0 * std::sin(w)});
                break;
            case CONE:
                pts.push_back({25.0 * std::cos(u), 25.0 * std::sin(u), 0.0});
                pts.push_back({0.0, 0.0, 50.0});
                break;
            }
        }
    return pts;
}

struct Box {
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    void add(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

void placedPose(int i, double trans[3][4])
{
    facingPose(-20.0, 0.0, 10.0 * (i + 1), kPlaced[i].tx, kPlaced[i].ty, 520.0, trans);
}

Frame fourObjectsFrame()
{
    static const Picture pictures[4] = {vemoPicture(), kanjiPicture(), boardPicture(1),
                                        boardPicture(2)};
    EXPECT_STREQ("ring", boardMarker(1).name);
    EXPECT_STREQ("stairs", boardMarker(2).name);
    Frame frame = plainBackground();
    for (int i = 0; i < 4; i++) {
        double trans[3][4];
        placedPose(i, trans);
        MarkerLook look;
        look.picture = &pictures[i];
        look.width = i < 2 ? 80.0 : kBoardMarkerSide; // as printed
        look.margin = look.width * 0.15;
        look.supersample = 3;
        renderMarker(frame, sampleCamera(), trans, look);
    }
    return frame;
}

TEST_F(Objectshow, TheShippedObjectsStandOnTheirMarkers)
{
    linkData();
    addFrame(fourObjectsFrame());
    Screenshot shot;
    Program &prog = runAndCapture({}, shot, 10);
    ASSERT_EQ(720, shot.height);

    MVParam cam = sampleCamera();
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE("object " + std::to_string(i));
        double trans[3][4];
        placedPose(i, trans);
        const bool blue = kPlaced[i].shape == CUBE;
        int x0 = i % 2 ? 320 : 0, y0 = i < 2 ? 0 : 240;
        // Its own colour in its quarter, and only there, with the outline
        // that the pose gives the shape.
        int n = 0, foreign = 0;
        Box got, want;
        for (int y = y0; y < y0 + 240; y++)
            for (int x = x0; x < x0 + 320; x++) {
                const unsigned char *p = shot.at(x, y);
                foreign += blue ? isObjectRed(p) : isCubeBlue(p);
                if (!(blue ? isCubeBlue(p) : isObjectRed(p))) continue;
                n++;
                got.add(x, y);
            }
        for (const auto &q : shapePoints(kPlaced[i].shape)) {
            Point2 p = projectIdeal(cam.mat, trans, q[0], q[1], q[2]);
            want.add(p.x, p.y);
        }
        EXPECT_EQ(0, foreign);
        ASSERT_GT(n, 800);
        EXPECT_NEAR(want.left, got.left, 5.0);
        EXPECT_NEAR(want.right, got.right, 5.0);
        EXPECT_NEAR(want.top, got.top, 5.0);
        EXPECT_NEAR(want.bottom, got.bottom, 5.0);
    }
    // The default files, all eight objects read.
    std::string out = printedText(prog.output());
    EXPECT_EQ(0u, out.find("No.1:                 cube\nNo.2:               sphere\n")) << out;
    EXPECT_NE(std::string::npos, out.find("No.8:                 cube\nSize = [640, 480]\n"))
        << out;
}

TEST_F(Objectshow, ModeKeysPrintTheirLinesInOrder)
{
    Program &prog = startWithOneCube();

    const char *keys[] = {"p", "z", "x", "c", "c", "c", "m", "q"};
    for (const char *key : keys) ASSERT_TRUE(typeKey(key)) << key << "\n" << prog.output();
    // The threshold prompt: a number with more on its line, then the end of
    // the input, which neither hangs nor changes the threshold.
    ASSERT_TRUE(x().key("t"));
    ASSERT_TRUE(prog.waitForOutput("Enter new threshold value (current = 100): ", 30.0));
    ASSERT_TRUE(prog.write("57 and the rest of the line\n"));
    prog.closeInput();
    ASSERT_TRUE(typeKey("t"));
    ASSERT_TRUE(typeKey("t"));
    EXPECT_EQ(0, quit(prog, 20.0)) << prog.errorOutput();

    std::vector<KeyAnswer> answers = keyAnswers(readTrace(prog.output()));
    ASSERT_EQ(12u, answers.size()) << prog.output();
    std::vector<std::string> modes(std::begin(kModeLinesAtStart), std::end(kModeLinesAtStart));
    size_t k = 0;
    // Each key: its lines, then the five mode lines with the one it changed.
    auto expectAnswer = [&](bool rate, const char *prompt, int line, const char *text) {
        SCOPED_TRACE(std::string("key ") + char(answers[k].key));
        if (text) modes[line] = text;
        std::vector<std::string> want;
        if (rate) want.push_back("rate");
        if (prompt) want.push_back(prompt);
        want.insert(want.end(), modes.begin(), modes.end());
        std::vector<std::string> got = answers[k++].lines;
        if (rate && !got.empty() && isRateLine(got[0])) got[0] = "rate";
        EXPECT_EQ(want, got);
    };
    expectAnswer(false, nullptr, 4, "MatchingPCAMode (P)   : With PCA"); // p: no rate line
    expectAnswer(true, nullptr, 0, "FittingMode (Z): COMPENSATED IMAGE");
    expectAnswer(true, nullptr, 1, "ProcMode (X)   : HALF IMAGE");
    expectAnswer(true, nullptr, 2, "DrawMode (C)   : TEXTURE MAPPING (FULL RESOLUTION)");
    expectAnswer(true, nullptr, 2, "DrawMode (C)   : TEXTURE MAPPING (HALF RESOLUTION)");
    expectAnswer(true, nullptr, 2, "DrawMode (C)   : GL_DRAW_PIXELS");
    expectAnswer(true, nullptr, 3, "TemplateMatchingMode (M)   : BW Template");
    EXPECT_TRUE(answers[k++].lines.empty()) << "'q' is no key of objectshow";
    expectAnswer(true, "Enter new threshold value (current = 100): ", 0, nullptr);
    expectAnswer(true, "Enter new threshold value (current = 57): ", 0, nullptr);
    expectAnswer(true, "Enter new threshold value (current = 57): ", 0, nullptr);
    ASSERT_EQ(1u, answers[k].lines.size()) << "Escape";
    EXPECT_TRUE(isRateLine(answers[k].lines[0]));
    // The start-up printed the five lines in their first state.
    std::string start;
    for (const char *l : kModeLinesAtStart) start += std::string(l) + "\n";
    EXPECT_NE(std::string::npos, printedText(prog.output()).find("--\n" + start)) << prog.output();
}

TEST_F(Objectshow, RatePrintedEveryThirtyFramesAndUnknownTypesEveryFrameTheyAreFound)
{
    copyData();
    addFrame(sampleMarkersFrame(true, true));
    writeObjects("objects", "2\npyramid\nData/patt.vemo\n80.0\nCube\nData/patt.kanji\n80.0\n");
    Screenshot shot;
    Program &prog = runAndCapture({"-o", "objects"}, shot, 100);
    // Neither the unknown type nor "Cube" (types are compared exactly) is drawn.
    expectNoObjectIn(shot);

    // The rate line comes in the 30th frame, after its drawing and before its
    // buffer swap, and every 30 frames after that; every frame reports both
    // unknown objects once.
    std::vector<int> frames_before;
    int frames = 0, unknown = 0, unswapped_rates = 0;
    bool rate_pending = false;
    for (const TraceEvent &e : readTrace(prog.output())) {
        if (e.kind == TraceEvent::Key) break; // Escape
        if (e.kind == TraceEvent::Frame) {
            if (frames > 0 || !frames_before.empty()) { EXPECT_EQ(2, unknown); }
            unswapped_rates += rate_pending;
            frames++;
            unknown = 0;
        }
        if (e.text == "unknown object type!!") {
            unknown++;
            EXPECT_FALSE(rate_pending) << "drawn after the rate line";
        }
        if (e.kind == TraceEvent::Call && e.call == "mvgSwapBuffers") rate_pending = false;
        if (isRateLine(e.text)) {
            frames_before.push_back(frames);
            frames = 0;
            rate_pending = true;
        }
    }
    ASSERT_GE(frames_before.size(), 3u) << prog.output().substr(0, 3000);
    for (size_t i = 0; i < frames_before.size(); i++) EXPECT_EQ(30, frames_before[i]) << i;
    EXPECT_EQ(0, unswapped_rates) << "rate lines not followed by their frame's swap";
}

// Each mode key sets the count back to 0: the next rate line comes 30 frames
// after the key, whenever in the count it was typed.
TEST_F(Objectshow, ModeKeysRestartTheCountOfThirtyFrames)
{
    Program &prog = startWithOneCube();
    const char *keys[] = {"p", "z", "x", "c", "m", "d", "d", "t"};
    for (int k = 0; k < int(std::size(keys)); k++) {
        // Some frames into a count.
        const int frames = countTrace(readTrace(prog.output()), TraceEvent::Frame);
        ASSERT_TRUE(waitForTrace(prog, TraceEvent::Frame, frames + 7)) << keys[k];
        ASSERT_TRUE(x().key(keys[k]));
        if (std::string(keys[k]) == "t") { ASSERT_TRUE(prog.write("100\n")); }
        ASSERT_TRUE(prog.waitForOutputWhere(
            [k](const std::string &o) {
                return countTraceToRateLine(readTrace(o), k, TraceEvent::Frame) >= 0;
            },
            60.0))
            << keys[k];
    }
    EXPECT_EQ(0, quit(prog, 20.0)) << prog.errorOutput();
    const std::vector<TraceEvent> trace = readTrace(prog.output());
    for (int k = 0; k < int(std::size(keys)); k++)
        EXPECT_EQ(30, countTraceToRateLine(trace, k, TraceEvent::Frame))
            << "after '" << keys[k] << "'";
}

struct QuietRun {
    const char *name;
    const char *objects;
};

void PrintTo(const QuietRun &r, std::ostream *os)
{
    *os << r.name;
}

class OnlyTheCameraImage : public Objectshow, public ::testing::WithParamInterface<QuietRun> {};

TEST_P(OnlyTheCameraImage, IsShownAndNothingReported)
{
    copyData();
    addFrame(sampleMarkersFrame(true, false));
    writeObjects("objects", GetParam().objects);
    Screenshot shot;
    Program &prog = runAndCapture({"-o", "objects"}, shot, 20);
    expectNoObjectIn(shot);
    // The background is the camera image.
    const unsigned char *p = shot.at(320, 400);
    EXPECT_NEAR(212, p[0], 12);
    EXPECT_NEAR(200, p[2], 12);
    EXPECT_EQ(std::string::npos, prog.output().find("unknown object type!!")) << prog.output();
}

INSTANTIATE_TEST_SUITE_P(
    Objects, OnlyTheCameraImage,
    ::testing::Values(QuietRun{"NoObjects", "# none\n0\n"},
                      QuietRun{"MarkerNotInView", "1\ncube\nData/patt.kanji\n80\n"},
                      QuietRun{"UnknownTypeNotInView", "1\npyramid\nData/patt.kanji\n80\n"}),
    [](const ::testing::TestParamInfo<QuietRun> &info) { return std::string(info.param.name); });

TEST_F(Objectshow, DebugViewShowsTheFrameAndTheBinarisedImageWithIdentifiedMarkers)
{
    copyData();
    // A third marker whose pattern is not loaded: found as a square, not identified.
    Frame frame = sampleMarkersFrame(true, true);
    Picture other = randomBlockPicture(77u);
    double trans[3][4];
    facingPose(0.0, 0.0, 0.0, 0.0, -110.0, 520.0, trans);
    MarkerCorners unknown = renderSampleMarker(frame, other, trans);
    addFrame(frame);
    writeObjects("objects", "2\ncube\nData/patt.vemo\n80\nsphere\nData/patt.kanji\n80\n");
    Program &prog = startShowing({"-o", "objects"});

    Screenshot shot;
    ASSERT_TRUE(typeKey("d"));
    ASSERT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) { return coloursIn(s, 320, 480, 640, 720).red > 100; }, shot));
    // Sub-window (1, 1): the frame at half size; (2, 1): the binarised frame,
    // dark as white, with the two identified markers outlined in red.
    const unsigned char *paper = shot.at(160, 700);
    EXPECT_NEAR(212, paper[0], 20);
    EXPECT_LT(shot.at(480, 700)[0], 20) << "light paper binarises to black";
    double vt[3][4], kt[3][4];
    vemoPose(vt);
    kanjiPose(kt);
    for (auto *t : {vt, kt}) {
        Point2 c = projectObserved(sampleCamera(), t, 0.0, 0.0);
        int x0 = 320 + int(c.x / 2) - 45, y0 = 480 + int(c.y / 2) - 45;
        EXPECT_GT(coloursIn(shot, x0, y0, x0 + 90, y0 + 90).red, 60) << c.x << ", " << c.y;
    }
    int ux = 320 + int(unknown.center_observed.x / 2),
        uy = 480 + int(unknown.center_observed.y / 2);
    EXPECT_EQ(0, coloursIn(shot, ux - 40, uy - 40, ux + 40, std::min(uy + 40, 720)).red);
    EXPECT_EQ(0, coloursIn(shot, 0, 480, 320, 720).red);

    // Off again: the sub-windows are cleared.
    ASSERT_TRUE(typeKey("d"));
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) {
            const unsigned char *a = s.at(160, 700), *b = s.at(480, 600);
            return a[0] + a[1] + a[2] + b[0] + b[1] + b[2] == 0;
        },
        shot));
    EXPECT_EQ(0, quit(prog, 20.0)) << prog.errorOutput();

    // Each 'd' prints the rate line, then the five mode lines.
    std::vector<KeyAnswer> answers = keyAnswers(readTrace(prog.output()));
    ASSERT_EQ(3u, answers.size()) << prog.output();
    for (int k = 0; k < 2; k++) {
        ASSERT_EQ(6u, answers[k].lines.size()) << prog.output();
        EXPECT_TRUE(isRateLine(answers[k].lines[0]));
        EXPECT_EQ(kModeLinesAtStart[0], answers[k].lines[1]);
    }
}

TEST_F(Objectshow, OptionsNameTheCameraAndObjectFilesTheLastOneCounting)
{
    // Nothing under the default names.
    fs::create_directories(fs::path(workdir()) / "cams");
    fs::copy_file(fs::path(MV_SOURCE_DIR) / "bin" / "Data" / "camera_para.dat",
                  fs::path(workdir()) / "cams" / "my camera.dat");
    addFrame(sampleMarkersFrame(true, true));
    std::string vemo = (fs::path(MV_SOURCE_DIR) / "bin" / "Data" / "patt.vemo").string();
    writeObjects("lists/objects", "1\ncube\n" + vemo + "\n80\n");
    Program &prog =
        startShowing({"-o", "no such list", "-c", "cams/my camera.dat", "-o", "lists/objects"});
    Screenshot shot;
    EXPECT_TRUE(waitForWindowScreen(
        [](const Screenshot &s) { return coloursIn(s, 0, 0, 320, 480).blue > 1000; }, shot))
        << "the cube on the vemo marker";
    EXPECT_EQ(0, quit(prog, 20.0)) << prog.errorOutput();
    std::string out = printedText(prog.output());
    EXPECT_EQ(0u, out.find("No.1:                 cube\n")) << out;
    EXPECT_NE(std::string::npos, out.find("Image size (x,y) = (640,480)\n")) << out;
}

struct Refused {
    const char *name;
    std::vector<std::string> args;
};

void PrintTo(const Refused &r, std::ostream *os)
{
    *os << r.name;
}

class UsageRefusal : public Objectshow, public ::testing::WithParamInterface<Refused> {};

TEST_P(UsageRefusal, PrintsTheUsageAndEndsBeforeAnythingElse)
{
    copyData();
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = start("objectshow", GetParam().args);
    EXPECT_EQ(1, prog.wait(30.0));
    EXPECT_EQ(usageText(exe("objectshow")), prog.output());
    EXPECT_EQ(0, windows.created());
}

INSTANTIATE_TEST_SUITE_P(
    Options, UsageRefusal,
    ::testing::Values(Refused{"UnknownOption", {"-x"}}, Refused{"PlainArgument", {"objects"}},
                      Refused{"ObjectFileMissing", {"-o"}}, Refused{"CameraFileMissing", {"-c"}},
                      Refused{"ValueLooksLikeAnOption", {"-o", "-c", "Data/camera_para.dat"}},
                      Refused{"LaterArgumentUnknown", {"-c", "Data/camera_para.dat", "-v"}},
                      // The names are kept in 256-byte buffers: 255 characters at most.
                      Refused{"ObjectFileNameTooLong", {"-o", std::string(256, 'o')}},
                      Refused{"CameraFileNameTooLong", {"-c", "Data/" + std::string(251, 'c')}}),
    [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

struct BadStart {
    const char *name;
    std::vector<std::string> args;
    std::string objects;              // written to "objects" when not empty
    std::vector<std::string> printed; // printed in this order
    bool capture_opened;
};

void PrintTo(const BadStart &r, std::ostream *os)
{
    *os << r.name;
}

class BadStartData : public Objectshow, public ::testing::WithParamInterface<BadStart> {};

TEST_P(BadStartData, EndsWithoutAWindow)
{
    const BadStart &c = GetParam();
    copyData({"object_data"});
    addFrame(sampleMarkersFrame(true, true));
    if (!c.objects.empty()) writeObjects("objects", c.objects);
    WindowWatch windows(x());
    ASSERT_TRUE(windows.ok());
    Program &prog = start("objectshow", c.args);
    EXPECT_EQ(1, prog.wait(30.0));
    std::string out = prog.output();
    size_t pos = 0;
    for (const std::string &text : c.printed) {
        pos = out.find(text, pos);
        ASSERT_NE(std::string::npos, pos) << text << " in\n" << out;
    }
    if (!c.capture_opened) {
        EXPECT_EQ(std::string::npos, out.find("Image size")) << out;
        EXPECT_EQ(std::string::npos, out.find("Size = ")) << out;
    }
    EXPECT_EQ(0, windows.created());
}

INSTANTIATE_TEST_SUITE_P(
    ObjectFile, BadStartData,
    ::testing::Values(
        // Without Data/object_data and without -o.
        BadStart{"DefaultObjectFileMissing", {}, "", {}, false},
        BadStart{"CountLargerThanListed",
                 {"-o", "objects"},
                 "3\ncube\nData/patt.vemo\n80\nsphere\nData/patt.kanji\n80\n",
                 {"No.1:                 cube\n", "No.2:               sphere\n"},
                 false},
        BadStart{"NegativeCount", {"-o", "objects"}, "-2\ncube\nData/patt.vemo\n80\n", {}, false},
        BadStart{"WidthMissing", {"-o", "objects"}, "1\ncube\nData/patt.vemo\n\n", {}, false},
        BadStart{"PatternMissing",
                 {"-o", "objects"},
                 "1\ncube\nData/patt.none\n80\n",
                 {"\"Data/patt.none\" not found!!\n"},
                 false},
        // The object file is read before the camera: its objects are listed,
        // then capture opens and the camera file fails to load.
        BadStart{"CameraFileMissing",
                 {"-o", "objects", "-c", "Data/no_camera.dat"},
                 "1\ncube\nData/patt.vemo\n80\n",
                 {"No.1:                 cube\n", "Image size (x,y) = (640,480)\n",
                  "Camera parameter load error !!\n"},
                 true}),
    [](const ::testing::TestParamInfo<BadStart> &info) { return std::string(info.param.name); });

} // namespace
