// Full marker detection (labeling, candidates, edge lines, identification and
// frame history) on rendered frames: 640x480 and 1280x720, one and ten markers
// of ten loaded patterns, full and half resolution, and a cluttered frame.
#include <MV/mv.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "frame_render.h"
#include "image_files.h"

namespace {

using namespace mvtest;

const int kThresh = 100;
const int kPatterns = 10;

// Built on the first call from seeds 100 to 109 and kept for the whole process, so the pointers to
// its elements that the marker looks carry stay valid, and the learnt and the rendered markers
// show the same pictures.
std::vector<Picture> &pictures()
{
    static std::vector<Picture> pics = [] {
        std::vector<Picture> p;
        for (int i = 0; i < kPatterns; i++) p.push_back(randomBlockPicture(100 + i));
        return p;
    }();
    return pics;
}

void install(int xsize, int ysize)
{
    MVParam cam = testCamera(xsize, ysize);
    mvInitCparam(&cam);
}

void add_marker(Frame &f, const MVParam &cam, const Picture *pic, double az, double tx, double ty,
                double tz)
{
    double trans[3][4];
    facingPose(12, -8, az, tx, ty, tz, trans);
    MarkerLook look;
    look.picture = pic;
    look.width = 80.0;
    look.margin = 12.0; // white paper around the printed marker
    renderMarker(f, cam, trans, look);
}

// Learns the ten patterns once, from frontal markers in a 640x480 frame.
bool load_patterns()
{
    // -1 means not tried yet, kPatterns means success, and a smaller count means that learning
    // stopped early. It is set to 0 before the work starts, so a failed attempt is remembered and
    // later benchmarks are skipped without loading patterns a second time.
    static int loaded = -1;
    if (loaded >= 0) return loaded == kPatterns;
    loaded = 0;
    MVParam cam = testCamera(640, 480);
    mvInitCparam(&cam);
    TempDir dir;
    const std::string file = dir.File("patt");
    const char *path = file.c_str();
    for (int i = 0; i < kPatterns; i++) {
        Frame f = makeFrame(640, 480, gray(215));
        double trans[3][4];
        facingPose(0, 0, 0, 0, 0, 500, trans);
        MarkerLook look;
        look.picture = &pictures()[i];
        look.width = 80.0;
        renderMarker(f, cam, trans, look);
        MVMarkerInfo *info = nullptr;
        int num = 0;
        // Exactly one marker must be found, so that info[0] is certain to be the one just
        // rendered. Each pattern is loaded right after it is saved, because the next round writes
        // to the same path.
        if (mvDetectMarkerLite(f.data(), kThresh, &info, &num) < 0 || num != 1) break;
        if (mvSavePatt(f.data(), &info[0], path) < 0 || mvLoadPatt(path) < 0) break;
        loaded++;
    }
    return loaded == kPatterns;
}

enum Scene { kOne, kTen, kCluttered };

Frame make_scene(int xsize, int ysize, Scene scene)
{
    MVParam cam = testCamera(xsize, ysize);
    Frame f = makeFrame(xsize, ysize, gray(215));
    std::mt19937 rng(5);
    if (scene == kCluttered) {
        // Dark blobs, strokes and polygons of many sizes, then sensor noise.
        std::uniform_real_distribution<double> ux(0, xsize), uy(0, ysize), ur(2, 30);
        // Shades up to 90 keep the clutter below the threshold of 100, while the background of 215
        // stays well above it.
        std::uniform_int_distribution<int> un(3, 9), ug(0, 90);
        for (int i = 0; i < 250; i++) {
            Point2 c{ux(rng), uy(rng)};
            if (i % 3 == 0) {
                fillCircle(f, c, ur(rng), gray(ug(rng)));
            } else {
                fillPolygon(f, regularPolygon(c, ur(rng), un(rng), ux(rng)), gray(ug(rng)));
            }
        }
        for (int i = 0; i < 60; i++) {
            int x = (int)ux(rng), y = (int)uy(rng);
            // Thin horizontal strokes: ur gives whole lengths 2 to 29, so the right edge lies 7 to
            // 88 pixels beyond x.
            fillRect(f, x, y, x + 1 + (int)ur(rng) * 3, y + 1, kBlack);
        }
    }
    // The cluttered scene takes the else branch too: its ten markers are drawn after the blobs and
    // strokes, and so lie on top of them.
    if (scene == kOne) {
        add_marker(f, cam, &pictures()[0], 20, 10, -5, 450);
    } else {
        // Ten markers, five by two, spread over the frame.
        for (int i = 0; i < kPatterns; i++) {
            // i / 5 is an integer division that gives the row, 0 or 1. Marker 7 has column 2 and
            // row 1, so tx = 0 and ty = 85; over all ten, tx runs from -260 to 260 and ty is -85
            // or 85.
            double tx = (i % 5 - 2) * 130.0, ty = (i / 5 - 0.5) * 170.0;
            add_marker(f, cam, &pictures()[i], 15.0 * i, tx, ty, 900.0);
        }
    }
    if (scene == kCluttered) addNoise(f, 12, 9);
    return f;
}

void BM_DetectMarker(benchmark::State &state, int xsize, int ysize, Scene scene, int proc_mode)
{
    if (!load_patterns()) {
        state.SkipWithError("patterns could not be learnt");
        return;
    }
    // The benchmark library may call this function several times while it settles the iteration
    // count, so each frame is rendered once and kept. The processing mode is not part of the key,
    // because full and half resolution use the same picture.
    static std::map<std::string, Frame> frames;
    std::string key =
        std::to_string(xsize) + "x" + std::to_string(ysize) + "/" + std::to_string(scene);
    if (frames.find(key) == frames.end()) frames[key] = make_scene(xsize, ysize, scene);
    const Frame &f = frames[key];
    // Must come after load_patterns(), whose first call leaves its own 640x480 camera installed.
    install(xsize, ysize);
    mvImageProcMode = proc_mode;
    MVMarkerInfo *info = nullptr;
    int num = 0;
    int identified = 0;
    for (auto _ : state) {
        if (mvDetectMarker(f.data(), kThresh, &info, &num) < 0) {
            state.SkipWithError("detection failed");
            break;
        }
        benchmark::DoNotOptimize(info);
    }
    // Counted after the timed loop, from the result of the last detection; a marker counts as
    // identified when its id is not negative.
    for (int i = 0; i < num; i++) identified += info[i].id >= 0;
    state.counters["markers"] = num;
    state.counters["identified"] = identified;
    // The mode is a global of the library, so it goes back to full resolution for whatever
    // benchmark runs next.
    mvImageProcMode = 0;
}

// The name is only turned into a string for the report, which is why it may begin with a digit.
#define MV_DETECT_BENCH(name, w, h, scene, mode)                                                   \
    BENCHMARK_CAPTURE(BM_DetectMarker, name, w, h, scene, mode)->Unit(benchmark::kMicrosecond)

MV_DETECT_BENCH(640x480_1marker_full, 640, 480, kOne, 0);
MV_DETECT_BENCH(640x480_1marker_half, 640, 480, kOne, 1);
MV_DETECT_BENCH(640x480_10markers_full, 640, 480, kTen, 0);
MV_DETECT_BENCH(640x480_10markers_half, 640, 480, kTen, 1);
MV_DETECT_BENCH(1280x720_1marker_full, 1280, 720, kOne, 0);
MV_DETECT_BENCH(1280x720_1marker_half, 1280, 720, kOne, 1);
MV_DETECT_BENCH(1280x720_10markers_full, 1280, 720, kTen, 0);
MV_DETECT_BENCH(1280x720_10markers_half, 1280, 720, kTen, 1);
MV_DETECT_BENCH(640x480_cluttered_10markers_full, 640, 480, kCluttered, 0);
MV_DETECT_BENCH(640x480_cluttered_10markers_half, 640, 480, kCluttered, 1);

} // namespace
