// What the sample programs share, checked on each of them in its traced build:
// the window and patterns of the start-up in their order and the modes they
// leave set, the binarisation threshold at both sides of its value, the pose
// they give a marker of known width and centre, which keys restart the frame
// count that the rate line divides, and the steps of their frame callbacks:
// what is shown in which window slot, what is drawn in which size, place,
// light and material, and when the buffers are swapped.
#include "board_data.h"
#include "core_state.h"
#include "e2e_fixture.h"
#include "frame_render.h"
#include "pair_screen.h"
#include "program_trace.h"
#include "sample_data.h"
#include "sample_screen.h"

#include <MV/mv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace mvtest;
namespace fs = std::filesystem;

namespace {

// An object data file in the working folder with the cube on the vemo marker.
const char kCubeObjects[] = "1\ncube\nData/patt.vemo\n80.0\n";

class Samples : public ProgramTest {
protected:
    // Starts the traced program (stripetrack from the build's bin folder,
    // whose ../../bin/Data holds its camera), objectshow on the object data
    // `objects`.
    Program &startSample(const std::string &program, const std::vector<std::string> &env = {},
                         const char *objects = kCubeObjects)
    {
        if (program == "stripetrack") {
            runIn(MV_BIN_DIR);
            return startTraced(program, {}, env);
        }
        linkData();
        if (program == "objectshow") {
            EXPECT_TRUE(WriteBytes((fs::path(workdir()) / "objects").string(), objects));
            return startTraced(program, {"-o", "objects"}, env);
        }
        return startTraced(program, {}, env);
    }
};

// ---- Start-up -----------------------------------------------------------

struct StartUp {
    const char *program;
    std::vector<std::string> calls; // patterns loaded and window opened, in order
    const char *modes;              // the modes in force in the first frame
};

void PrintTo(const StartUp &c, std::ostream *os)
{
    *os << c.program;
}

class StartUpCalls : public Samples, public ::testing::WithParamInterface<StartUp> {};

TEST_P(StartUpCalls, OpenTheWindowAndLoadThePatternsInTheirOrderAndSetTheModes)
{
    const StartUp &c = GetParam();
    double trans[3][4];
    facingPose(-35.0, 15.0, 20.0, 10.0, -5.0, 380.0, trans);
    addFrame(frameWithMarker(trans, 5));
    Program &prog = startSample(c.program);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForTrace(prog, TraceEvent::Idle, 3)) << prog.output();
    EXPECT_EQ(0, quit(prog)) << prog.errorOutput();

    // The calls before the first frame callback, and the modes it reports.
    std::vector<std::string> calls;
    std::string modes;
    bool started = false;
    for (const TraceEvent &e : readTrace(prog.output())) {
        started = started || e.kind == TraceEvent::Idle;
        if (e.kind != TraceEvent::Call) continue;
        if (e.call.compare(0, 6, "modes ") == 0) {
            modes = e.call.substr(6);
            break;
        }
        const bool window_or_pattern =
            e.call.compare(0, 8, "mvgInit ") == 0 || e.call.compare(0, 11, "mvLoadPatt ") == 0;
        if (!started && window_or_pattern) calls.push_back(e.call);
    }
    EXPECT_EQ(c.calls, calls);
    EXPECT_EQ(c.modes, modes);
}

const char kDefaultModes[] = "fit 1 proc 0 draw 0 texmap 0 template 0 pca 0 debug 0";

INSTANTIATE_TEST_SUITE_P(
    Samples, StartUpCalls,
    ::testing::Values(
        StartUp{"cubeshow",
                {"mvLoadPatt Data/patt.vemo 0", "mvgInit 640 480 1 0 0 0 0"},
                kDefaultModes},
        StartUp{"contshow",
                {"mvLoadPatt Data/patt.vemo 0", "mvgInit 640 480 1 0 0 0 0"},
                kDefaultModes},
        StartUp{"pairpose",
                {"mvLoadPatt Data/patt.vemo 0", "mvLoadPatt Data/patt.kanji 1",
                 "mvgInit 640 480 1 0 0 0 0"},
                kDefaultModes},
        // The window first, then the pattern.
        StartUp{"birdseye",
                {"mvgInit 640 480 1 0 2 1 0", "mvLoadPatt Data/patt.vemo 0"},
                kDefaultModes},
        StartUp{"objectshow",
                {"mvLoadPatt Data/patt.vemo 0", "mvgInit 640 480 1 0 2 1 0"},
                kDefaultModes},
        StartUp{"boardtrack",
                {"mvLoadPatt Data/multi/patt.flag 0", "mvLoadPatt Data/multi/patt.ring 1",
                 "mvLoadPatt Data/multi/patt.stairs 2", "mvLoadPatt Data/multi/patt.bolt 3",
                 "mvLoadPatt Data/multi/patt.key 4", "mvLoadPatt Data/multi/patt.kite 5",
                 "mvgInit 640 480 1 0 2 1 0"},
                "fit 0 proc 1 draw 1 texmap 1 template 0 pca 0 debug 0"},
        StartUp{"stripetrack",
                {"mvgInit 640 480 1 0 2 1 0"},
                "fit 0 proc 1 draw 1 texmap 0 template 0 pca 0 debug 0"}),
    [](const ::testing::TestParamInfo<StartUp> &info) { return std::string(info.param.program); });

// The pose of the frame's vemo marker as the core estimates it for a marker
// of the given width centred on the given point, with the programs' camera
// and modes; the programs' first frame, with an empty history, detects what
// the detection without history does.
bool corePose(const Frame &frame, double width, double cx, double cy, double pose[3][4])
{
    CoreStateGuard guard;
    MVParam cam = sampleCamera();
    if (mvInitCparam(&cam) < 0) return false;
    const int slot = mvLoadPatt((std::string(MV_SOURCE_DIR) + "/bin/Data/patt.vemo").c_str());
    if (slot < 0) return false;
    MVMarkerInfo *info = nullptr;
    int num = 0, k = -1;
    if (mvDetectMarkerLite(frame.data(), 100, &info, &num) == 0)
        for (int j = 0; j < num; j++)
            if (info[j].id == slot && (k < 0 || info[j].cf > info[k].cf)) k = j;
    double center[2] = {cx, cy};
    const bool found = k >= 0 && mvGetTransMat(&info[k], center, width, pose) >= 0.0;
    mvFreePatt(slot);
    return found;
}

// ---- Threshold ----------------------------------------------------------

// The vemo marker with a border of grey 100 on paper of grey 101: at the
// threshold of 100 the border is dark (3 x 100 is at most 3 x 100) and the
// paper light; at 99 the border is light too, at 101 the paper dark as well,
// and either way no marker is found.
Frame thresholdFrame(const double trans[3][4])
{
    static const Picture picture = vemoPicture();
    Frame frame = makeFrame(640, 480, gray(101));
    MarkerLook look;
    look.picture = &picture;
    look.width = 80.0;
    look.border = gray(100);
    look.margin = 12.0;
    look.paper = gray(101);
    look.supersample = 3;
    renderMarker(frame, sampleCamera(), trans, look);
    return frame;
}

// The marker's pose as the program estimated it in its first one-shot
// estimate; false when it made none.
bool firstEstimate(const std::string &out, double pose[3][4])
{
    for (const TraceEvent &e : readTrace(out))
        if (e.kind == TraceEvent::OneShot) {
            for (int j = 0; j < 3; j++)
                for (int i = 0; i < 4; i++) pose[j][i] = e.pose[j][i];
            return true;
        }
    return false;
}

// The samples that estimate the pose of the vemo marker (pairpose's first).
const char *const kVemoSamples[] = {"cubeshow", "contshow", "pairpose", "birdseye", "objectshow"};

std::string programName(const ::testing::TestParamInfo<const char *> &info)
{
    return info.param;
}

class Threshold : public Samples, public ::testing::WithParamInterface<const char *> {};

TEST_P(Threshold, OfOneHundredFindsAMarkerWhoseBorderIsJustDarkEnough)
{
    double trans[3][4];
    facingPose(-25.0, 10.0, 15.0, 10.0, -5.0, 400.0, trans);
    const Frame frame = thresholdFrame(trans);
    double want[3][4];
    ASSERT_TRUE(corePose(frame, 80.0, 0.0, 0.0, want));
    addFrame(frame);
    Program &prog = startSample(GetParam());
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForTrace(prog, TraceEvent::Frame, 5)) << prog.output();
    EXPECT_EQ(0, quit(prog)) << prog.errorOutput();
    double pose[3][4];
    ASSERT_TRUE(firstEstimate(prog.output(), pose)) << "no marker found";
    EXPECT_NEAR(want[2][3], pose[2][3], 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Samples, Threshold, ::testing::ValuesIn(kVemoSamples), programName);

// ---- Marker width and centre ---------------------------------------------

class MarkerPose : public Samples, public ::testing::WithParamInterface<const char *> {};

// The marker is 80 wide and centred on the origin of its coordinates: the
// program's estimate is the core's for that marker, and far from the one for
// a marker a unit wider or a unit off centre.
TEST_P(MarkerPose, IsThatOfAMarkerEightyWideCentredOnItsOrigin)
{
    double trans[3][4];
    facingPose(-30.0, 20.0, 10.0, 15.0, -10.0, 360.0, trans);
    const Frame frame = frameWithMarker(trans, 1);
    double want[3][4], wider[3][4], aside[3][4];
    ASSERT_TRUE(corePose(frame, 80.0, 0.0, 0.0, want));
    ASSERT_TRUE(corePose(frame, 81.0, 0.0, 0.0, wider));
    ASSERT_TRUE(corePose(frame, 80.0, 1.0, 0.0, aside));
    ASSERT_GT(std::fabs(wider[2][3] - want[2][3]), 2.0);
    ASSERT_GT(std::fabs(aside[0][3] - want[0][3]), 0.5);

    addFrame(frame);
    Program &prog = startSample(GetParam());
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForTrace(prog, TraceEvent::Frame, 3)) << prog.output();
    EXPECT_EQ(0, quit(prog)) << prog.errorOutput();
    double pose[3][4];
    ASSERT_TRUE(firstEstimate(prog.output(), pose)) << "no marker found";
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) EXPECT_NEAR(want[j][i], pose[j][i], 1e-6) << j << " " << i;
    // And near where it was drawn.
    EXPECT_NEAR(trans[2][3], pose[2][3], 6.0);
    EXPECT_NEAR(trans[0][3], pose[0][3], 1.0);
}

INSTANTIATE_TEST_SUITE_P(Samples, MarkerPose, ::testing::ValuesIn(kVemoSamples), programName);

// ---- Frame count ----------------------------------------------------------

struct CountKey {
    const char *name;
    const char *program;
    const char *key;    // xdotool name
    int code;           // its character code
    const char *answer; // typed on the console after the key, or null
    bool restarts;      // the key sets the frame count back to 0
};

void PrintTo(const CountKey &c, std::ostream *os)
{
    *os << c.name;
}

class FrameCount : public Samples, public ::testing::WithParamInterface<CountKey> {};

// No frame comes after the key: Escape divides the frames counted since the
// count was last restarted, none when the key restarted it.
TEST_P(FrameCount, RestartsOnTheKeysThatSaySo)
{
    const CountKey &c = GetParam();
    double trans[3][4];
    facingPose(-35.0, 15.0, 20.0, 10.0, -5.0, 380.0, trans);
    addFrame(frameWithMarker(trans, 5));
    Program &prog = startSample(c.program, {"MV_TRACE_LAST_FRAME_KEY=" + std::to_string(c.code)});
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForTrace(prog, TraceEvent::Frame, 5)) << prog.output();
    ASSERT_TRUE(x().key(c.key));
    if (c.answer) { ASSERT_TRUE(prog.write(c.answer)); }
    // The key handled, then a request without a frame.
    ASSERT_TRUE(prog.waitForOutputWhere(
        [&c](const std::string &out) {
            bool key = false;
            for (const TraceEvent &e : readTrace(out)) {
                if (e.kind == TraceEvent::Key && e.key == c.code) key = true;
                if (key && e.kind == TraceEvent::NoFrame) return true;
            }
            return false;
        },
        30.0))
        << prog.output();
    EXPECT_EQ(0, quit(prog)) << prog.errorOutput();

    const std::vector<KeyAnswer> answers = keyAnswers(readTrace(prog.output()));
    ASSERT_FALSE(answers.empty());
    ASSERT_EQ(27, answers.back().key);
    ASSERT_EQ(1u, answers.back().lines.size()) << prog.output();
    const std::string &rate = answers.back().lines[0];
    EXPECT_TRUE(isRateLine(rate)) << rate;
    if (c.restarts) EXPECT_EQ("*** 0.000000 (frame/sec)", rate);
    else EXPECT_NE("*** 0.000000 (frame/sec)", rate);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FrameCount,
    ::testing::Values(CountKey{"contshow_c", "contshow", "c", 'c', nullptr, true},
                      CountKey{"contshow_other_key", "contshow", "x", 'x', nullptr, false},
                      CountKey{"cubeshow_c", "cubeshow", "c", 'c', nullptr, false},
                      CountKey{"pairpose_c", "pairpose", "c", 'c', nullptr, false},
                      CountKey{"boardtrack_t", "boardtrack", "t", 't', "100\n", true},
                      CountKey{"boardtrack_d", "boardtrack", "d", 'd', nullptr, true},
                      CountKey{"boardtrack_other_key", "boardtrack", "c", 'c', nullptr, false}),
    [](const ::testing::TestParamInfo<CountKey> &info) { return std::string(info.param.name); });

// ---- The frame callback ----------------------------------------------------

// What a frame shows.
enum class Scene {
    Vemo,            // the vemo marker
    VemoThenEmpty,   // the vemo marker, then three frames without it
    Pair,            // the vemo and the kanji marker
    KanjiOnly,       // the kanji marker
    Orbit,           // the vemo marker seen from above, as birdseye's camera
    Objects,         // the vemo and kanji markers of objectshow's four objects
    ObjectsAndOther, // the same and a marker whose pattern is not loaded
};

// Objectshow's four objects, one of each type, on the two sample markers and
// two of the board's, each in its own quarter of the view.
const char kFourObjects[] = "4\ncube\nData/patt.vemo\n80\ntorus\nData/multi/patt.ring\n60\n"
                            "sphere\nData/patt.kanji\n80\ncone\nData/multi/patt.stairs\n60\n";

void renderObjectMarkers(Frame &frame, bool other)
{
    static const Picture pictures[5] = {vemoPicture(), boardPicture(1), kanjiPicture(),
                                        boardPicture(2), randomBlockPicture(77u)};
    const double place[5][2] = {
        {-110.0, -80.0}, {-110.0, 80.0}, {110.0, -80.0}, {110.0, 80.0}, {0.0, 0.0}};
    for (int i = 0; i < (other ? 5 : 4); i++) {
        double trans[3][4];
        facingPose(-20.0, 0.0, 10.0 * (i + 1), place[i][0], place[i][1], 520.0, trans);
        MarkerLook look;
        look.picture = &pictures[i];
        look.width = i == 0 || i == 2 ? 80.0 : kBoardMarkerSide;
        look.margin = look.width * 0.15;
        look.supersample = 3;
        renderMarker(frame, sampleCamera(), trans, look);
    }
}

std::vector<Frame> sceneFrames(Scene scene)
{
    double trans[3][4];
    facingPose(-35.0, 15.0, 20.0, 10.0, -5.0, 380.0, trans);
    std::vector<Frame> frames;
    switch (scene) {
    case Scene::Vemo:
        frames.push_back(frameWithMarker(trans, 5));
        break;
    case Scene::VemoThenEmpty:
        frames.push_back(frameWithMarker(trans, 0));
        for (int code = 1; code < 4; code++) {
            frames.push_back(plainBackground());
            stampFrameCode(frames.back(), code);
        }
        break;
    case Scene::Pair:
        frames.push_back(pairFrame(0, true, true));
        break;
    case Scene::KanjiOnly:
        frames.push_back(pairFrame(1, false, true));
        break;
    case Scene::Orbit:
        orbitPose(10.0, 40.0, 240.0, trans);
        frames.push_back(frameWithMarker(trans, 1));
        break;
    case Scene::Objects:
    case Scene::ObjectsAndOther:
        frames.push_back(plainBackground());
        renderObjectMarkers(frames.back(), scene == Scene::ObjectsAndOther);
        break;
    }
    return frames;
}

struct Callback {
    const char *name;
    const char *program;
    Scene scene;
    std::vector<std::string> keys; // typed first (xdotool names)
    std::vector<std::string> env;
    const char *which; // judged: the calls with this step ("first": the first with a frame)
    Steps want;
};

void PrintTo(const Callback &c, std::ostream *os)
{
    *os << c.name;
}

// Step lists of the drawing, joined.
Steps operator+(Steps a, const Steps &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Light 0 and the blue material of the single-marker samples' cube.
const Steps kCubeLight = {"glLightfv 0 position 100 -200 200 0",
                          "glLightfv 0 ambient 0.1 0.1 0.1 0.1",
                          "glLightfv 0 diffuse 0.9 0.9 0.9 0.1"};
const Steps kBlue = {"glMaterialfv front specular 0 0 1 1", "glMaterialfv front shininess 50",
                     "glMaterialfv front ambient 0 0 1 1"};
const Steps kCube = Steps{"mvgDraw3dCamera 0 0", "glClear depth"} + kCubeLight + kBlue +
                    Steps{"glTranslatef 0 0 25", "glutSolidCube 50"};
// Objectshow's light and its red material.
const Steps kObjectLight = {"mvgDraw3dCamera 0 0", "glLightfv 0 position 0 -200 0 0",
                            "glLightfv 0 ambient 0.1 0.1 0.1 0.1",
                            "glLightfv 0 diffuse 0.9 0.9 0.9 0.1"};
const Steps kRed = {"glMaterialfv front specular 1 0 0 1", "glMaterialfv front shininess 25",
                    "glMaterialfv front ambient 1 0 0 1"};
const Steps kFourShapes =
    Steps{"one-shot", "one-shot", "one-shot", "one-shot", "glClear depth"} + kObjectLight + kBlue +
    Steps{"glTranslatef 0 0 25", "glutSolidCube 50"} + kObjectLight + kRed +
    Steps{"glTranslatef 0 0 10", "glutSolidTorus 10 40 24 24"} + kObjectLight + kRed +
    Steps{"glTranslatef 0 0 40", "glutSolidSphere 40 24 24"} + kObjectLight + kRed +
    Steps{"glutSolidCone 25 50 20 24", "mvgSwapBuffers"};
// Birdseye's views: the material once, the light in every view, the axes.
const Steps kViewMaterial = {"glMaterialfv front ambient-and-diffuse 0.9 0.9 0 1",
                             "glMaterialfv front specular 0.5 0.5 0.5 1",
                             "glMaterialfv front shininess 10"};
const Steps kViewLight = {"glLightfv 0 ambient 0.01 0.01 0.01 1", "glLightfv 0 diffuse 1 1 1 1",
                          "glLightfv 0 specular 1 1 1 1", "glLightfv 0 position 100 300 700 1"};
const Steps kAxes = {"glRotatef 90 0 1 0",  "glutSolidCone 5 100 20 24",
                     "glRotatef -90 1 0 0", "glutSolidCone 5 100 20 24",
                     "glRotatef 0 0 0 1",   "glutSolidCone 5 100 20 24"};
// The outside view after its ground: the cube on the marker, the camera
// model (its lens, then its body) where the camera is.
const Steps kOutside = {"glTranslatef 0 0 25",  "glutSolidCube 50",  "glTranslatef *",
                        "glTranslatef 0 0 -10", "glScalef 10 10 20", "glutSolidCube 1",
                        "glTranslatef 0 0 -40", "glScalef 30 30 50", "glutSolidCube 1"};
Steps birdseyeViews(int target, int outside)
{
    const std::string t = std::to_string(target), o = std::to_string(outside);
    return Steps{"mvgDraw3dCamera " + t + " " + t} + kViewLight + kAxes +
           Steps{"mvgDraw3dCamera " + o + " " + o} + kViewLight + kAxes + kOutside;
}
const Steps kShown = {"frame", "mvgDispImage frame 0 0"};
// Birdseye clears the window first.
const Steps kCleared = {"frame", "glClear color depth", "mvgDispImage frame 0 0"};
const Steps kRelation = {"print *", "print *", "print *", "print ", "print "};

class FrameCallback : public Samples, public ::testing::WithParamInterface<Callback> {};

// The calls of the frame callbacks of a scene, once the keys are handled, are
// those of the program's description, in its order.
TEST_P(FrameCallback, ShowsDrawsAndSwapsAsDescribed)
{
    const Callback &c = GetParam();
    for (const Frame &f : sceneFrames(c.scene)) addFrame(f);
    const bool four = c.scene == Scene::Objects || c.scene == Scene::ObjectsAndOther;
    Program &prog = startSample(c.program, c.env, four ? kFourObjects : kCubeObjects);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForTrace(prog, TraceEvent::Idle, 2)) << prog.output();
    for (const std::string &k : c.keys) ASSERT_TRUE(typeKey(k)) << k << "\n" << prog.output();
    // Enough calls after the keys for every frame of the scene to come round
    // a few times.
    const int before = countTrace(readTrace(prog.output()), TraceEvent::Idle);
    ASSERT_TRUE(waitForTrace(prog, TraceEvent::Idle, before + 40)) << prog.output();
    EXPECT_EQ(0, quit(prog)) << prog.errorOutput();

    // The calls after the last key (all, for "first"), without those that
    // printed a frame-rate line.
    const std::vector<TraceEvent> trace = readTrace(prog.output());
    const std::vector<Steps> calls =
        std::string(c.which) == "first" ? callbackSteps(trace) : callbackStepsAfterKeys(trace);
    // The first calls may still see the frames before the keys.
    int judged = 0, skipped = 0;
    for (const Steps &steps : calls) {
        const std::string pick = std::string(c.which) == "first" ? "frame" : c.which;
        bool picked = pick.empty(), rate = false;
        for (const std::string &step : steps) {
            picked = picked || step == pick;
            rate = rate || (step.compare(0, 6, "print ") == 0 && isRateLine(step.substr(6)));
        }
        if (!picked || rate) continue;
        if (std::string(c.which) != "first" && skipped++ < 2) continue;
        std::string why;
        EXPECT_TRUE(stepsMatch(steps, c.want, &why)) << "call " << judged << ", " << why;
        if (++judged == 20 || std::string(c.which) == "first") break;
    }
    EXPECT_GE(judged, std::string(c.which) == "first" ? 1 : 5) << prog.output().substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FrameCallback,
    ::testing::Values(
        // The frame shown, then detected; a cube of side 50 standing on the
        // marker; the buffers swapped.
        Callback{"cubeshow_marker",
                 "cubeshow",
                 Scene::Vemo,
                 {},
                 {},
                 "frame",
                 kShown + Steps{"detect 1", "one-shot"} + kCube + Steps{"mvgSwapBuffers"}},
        // Without the marker (once the history has let it go) no cube, the
        // buffers swapped all the same; without a frame nothing at all.
        Callback{"cubeshow_marker_gone",
                 "cubeshow",
                 Scene::VemoThenEmpty,
                 {},
                 {},
                 "detect 0",
                 kShown + Steps{"detect 0", "mvgSwapBuffers"}},
        Callback{"cubeshow_no_frame",
                 "cubeshow",
                 Scene::Vemo,
                 {},
                 {"MV_TRACE_NO_FRAME_EVERY=2"},
                 "no frame",
                 {"no frame"}},
        Callback{"contshow_marker",
                 "contshow",
                 Scene::Vemo,
                 {},
                 {},
                 "frame",
                 kShown + Steps{"detect 1", "continuous"} + kCube + Steps{"mvgSwapBuffers"}},
        Callback{"contshow_no_frame",
                 "contshow",
                 Scene::Vemo,
                 {},
                 {"MV_TRACE_NO_FRAME_EVERY=2"},
                 "no frame",
                 {"no frame"}},
        // A sphere on the first marker, a cone on the second, the depth
        // cleared once for both; the relation printed after the swap.
        Callback{"pairpose_both",
                 "pairpose",
                 Scene::Pair,
                 {},
                 {},
                 "frame",
                 kShown + Steps{"detect 2", "mvgDraw3dCamera 0 0", "glClear depth", "one-shot"} +
                     Steps{"mvgDraw3dCamera 0 0"} + kCubeLight + kBlue +
                     Steps{"glTranslatef 0 0 40", "glutSolidSphere 40 24 24", "one-shot"} +
                     Steps{"mvgDraw3dCamera 0 0"} + kCubeLight + kBlue +
                     Steps{"glutSolidCone 25 100 20 24", "mvgSwapBuffers"} + kRelation},
        Callback{"pairpose_second_only",
                 "pairpose",
                 Scene::KanjiOnly,
                 {},
                 {},
                 "frame",
                 kShown + Steps{"detect 1", "mvgDraw3dCamera 0 0", "glClear depth", "one-shot"} +
                     Steps{"mvgDraw3dCamera 0 0"} + kCubeLight + kBlue +
                     Steps{"glutSolidCone 25 100 20 24", "mvgSwapBuffers"}},
        Callback{"pairpose_no_frame",
                 "pairpose",
                 Scene::Pair,
                 {},
                 {"MV_TRACE_NO_FRAME_EVERY=2"},
                 "no frame",
                 {"no frame"}},
        // The camera's view with the axes in the main area, the outside view
        // in sub-window (1, 1); the material set in the first frame only.
        Callback{"birdseye_first_frame",
                 "birdseye",
                 Scene::Orbit,
                 {},
                 {},
                 "first",
                 kCleared + Steps{"detect 1", "one-shot", "mvgDraw3dCamera 0 0"} + kViewMaterial +
                     kViewLight + kAxes + Steps{"mvgDraw3dCamera 1 1"} + kViewLight + kAxes +
                     kOutside + Steps{"glTranslatef -0.95 -0.2 0", "mvgSwapBuffers"}},
        Callback{"birdseye_marker",
                 "birdseye",
                 Scene::Orbit,
                 {},
                 {},
                 "frame",
                 kCleared + Steps{"detect 1", "one-shot"} + birdseyeViews(0, 1) +
                     Steps{"glTranslatef -0.95 -0.2 0", "mvgSwapBuffers"}},
        Callback{"birdseye_swapped",
                 "birdseye",
                 Scene::Orbit,
                 {"c"},
                 {},
                 "frame",
                 Steps{"frame", "glClear color depth", "mvgDispImage frame 1 1", "detect 1",
                       "one-shot"} +
                     birdseyeViews(1, 0) + Steps{"glTranslatef -0.95 -0.2 0", "mvgSwapBuffers"}},
        // The two-line report starts its second line lower down.
        Callback{"birdseye_quaternion",
                 "birdseye",
                 Scene::Orbit,
                 {"o"},
                 {},
                 "frame",
                 kCleared + Steps{"detect 1", "one-shot"} + birdseyeViews(0, 1) +
                     Steps{"glTranslatef -0.95 -0.2 0", "glTranslatef 0 -0.07 0",
                           "mvgSwapBuffers"}},
        // The binarised image in sub-window (2, 1), no squares.
        Callback{"birdseye_debug",
                 "birdseye",
                 Scene::Orbit,
                 {"d"},
                 {},
                 "frame",
                 kCleared + Steps{"detect 1", "mvgDispImage debug 2 1", "one-shot"} +
                     birdseyeViews(0, 1) + Steps{"glTranslatef -0.95 -0.2 0", "mvgSwapBuffers"}},
        Callback{"birdseye_marker_gone",
                 "birdseye",
                 Scene::VemoThenEmpty,
                 {},
                 {},
                 "detect 0",
                 kCleared + Steps{"detect 0", "mvgSwapBuffers"}},
        Callback{"birdseye_no_frame",
                 "birdseye",
                 Scene::Orbit,
                 {},
                 {"MV_TRACE_NO_FRAME_EVERY=2"},
                 "no frame",
                 {"no frame"}},
        // Every object in list order, each in its shape, size and material.
        Callback{"objectshow_objects",
                 "objectshow",
                 Scene::Objects,
                 {},
                 {},
                 "frame",
                 kShown + Steps{"detect 4"} + kFourShapes},
        // The frame in sub-window (1, 1), the binarised image in (2, 1) and
        // squares 3 wide on the four identified markers of five.
        Callback{"objectshow_debug",
                 "objectshow",
                 Scene::ObjectsAndOther,
                 {"d"},
                 {},
                 "frame",
                 kShown +
                     Steps{"detect 5", "mvgDispImage frame 1 1", "mvgDispImage debug 2 1",
                           "glLineWidth 3", "mvgDrawSquare 2 1", "mvgDrawSquare 2 1",
                           "mvgDrawSquare 2 1", "mvgDrawSquare 2 1", "glLineWidth 1"} +
                     kFourShapes},
        // With half-image processing the binarised image is half size.
        Callback{"objectshow_debug_half",
                 "objectshow",
                 Scene::Objects,
                 {"d", "x"},
                 {},
                 "frame",
                 kShown +
                     Steps{"detect 4", "mvgDispImage frame 1 1", "mvgDispHalfImage debug 2 1",
                           "glLineWidth 3", "mvgDrawSquare 2 1", "mvgDrawSquare 2 1",
                           "mvgDrawSquare 2 1", "mvgDrawSquare 2 1", "glLineWidth 1"} +
                     kFourShapes},
        // An object is drawn only in the frames that find its marker.
        Callback{"objectshow_marker_gone",
                 "objectshow",
                 Scene::VemoThenEmpty,
                 {},
                 {},
                 "detect 0",
                 kShown + Steps{"detect 0", "glClear depth", "mvgSwapBuffers"}},
        // Without a frame the callback returns at once, drawing nothing, so
        // that keys are still answered while a source is gone.
        Callback{"objectshow_no_frame",
                 "objectshow",
                 Scene::Vemo,
                 {},
                 {"MV_TRACE_NO_FRAME_EVERY=2"},
                 "no frame",
                 {"no frame"}},
        // Its own image in every frame, detected at each change only.
        Callback{"stripetrack",
                 "stripetrack",
                 Scene::Vemo,
                 {},
                 {},
                 "",
                 {"mvgDispImage frame 0 0", "mvgSwapBuffers"}},
        Callback{"stripetrack_debug",
                 "stripetrack",
                 Scene::Vemo,
                 {"d"},
                 {},
                 "",
                 {"mvgDispImage frame 0 0", "mvgDispImage frame 1 1", "mvgDispHalfImage debug 2 1",
                  "glLineWidth 3", "glLineWidth 1", "mvgSwapBuffers"}}),
    [](const ::testing::TestParamInfo<Callback> &info) { return std::string(info.param.name); });

} // namespace
