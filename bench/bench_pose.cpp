// Pose of one marker: the one-shot estimate, the continuous estimate, one
// angle search, and the whole per-frame path at 640x480.
#include <MV/mv.h>

#include <benchmark/benchmark.h>

#include "frame_render.h"
#include "image_files.h"
#include "pose_fixture.h"

#include <string>

namespace {

// A marker record of width 80 at about 450 units, tilted by 30 degrees, with
// corners a little off the exact projection as detection gives them.
MVMarkerInfo benchRecord(const MVParam &cam, double spin_deg)
{
    double conv[3][4];
    posefix::markerPose(posefix::deg(spin_deg), posefix::deg(30), posefix::deg(40), 25, -15, 450,
                        conv);
    const double center[2] = {0, 0};
    return posefix::markerRecord(cam.mat, conv, center, 80, 0, 0.3);
}

void installCamera()
{
    MVParam cam = mvtest::standardTestCamera();
    mvInitCparam(&cam);
}

void BM_GetTransMat(benchmark::State &state)
{
    installCamera();
    MVMarkerInfo info = benchRecord(mvParam, 20);
    double center[2] = {0, 0}, conv[3][4];
    for (auto _ : state) {
        double err = mvGetTransMat(&info, center, 80, conv);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(conv);
    }
}
BENCHMARK(BM_GetTransMat);

// The previous pose is that of the marker 2 degrees earlier in its turn, as
// in a frame-to-frame motion.
void BM_GetTransMatCont(benchmark::State &state)
{
    installCamera();
    MVMarkerInfo prev_info = benchRecord(mvParam, 18);
    MVMarkerInfo info = benchRecord(mvParam, 20);
    double center[2] = {0, 0}, prev[3][4], conv[3][4];
    mvGetTransMat(&prev_info, center, 80, prev);
    for (auto _ : state) {
        double err = mvGetTransMatCont(&info, prev, center, 80, conv);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(conv);
    }
}
BENCHMARK(BM_GetTransMatCont);

// One angle search over the four corners of a marker.
void BM_ModifyMatrix(benchmark::State &state)
{
    installCamera();
    double conv[3][4];
    posefix::markerPose(0.3, 0.5, 0.7, 25, -15, 450, conv);
    double pos3d[4][3] = {{-40, 40, 0}, {40, 40, 0}, {40, -40, 0}, {-40, -40, 0}}, pos2d[4][2];
    for (int k = 0; k < 4; k++) posefix::project(mvParam.mat, conv, pos3d[k], pos2d[k]);
    double trans[3] = {conv[0][3], conv[1][3], conv[2][3]};
    for (auto _ : state) {
        double rot[3][3];
        posefix::rotOf(conv, rot);
        rot[0][1] += 0.01;
        double err = mvModifyMatrix(rot, trans, mvParam.mat, pos3d, pos2d, 4);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(rot);
    }
}
BENCHMARK(BM_ModifyMatrix);

// The per-frame path of a tracking program at 640x480: detect the markers of
// the frame, pick the one with the loaded pattern, fit its pose.
void BM_DetectAndFit(benchmark::State &state)
{
    installCamera();
    MVParam cam = mvParam;
    mvtest::Picture pic = mvtest::randomBlockPicture(23);
    mvtest::MarkerLook look;
    look.picture = &pic;
    look.width = 80;
    look.margin = 12;
    double learn[3][4], pose[3][4];
    mvtest::facingPose(0, 0, 0, 0, 0, 500, learn);
    mvtest::facingPose(25, -15, 30, 40, -20, 450, pose);
    mvtest::Frame lf = mvtest::makeFrame(640, 480, mvtest::gray(200));
    mvtest::renderMarker(lf, cam, learn, look);
    MVMarkerInfo *info = nullptr;
    int num = 0;
    int slot = -1;
    {
        mvtest::TempDir dir;
        const std::string path = dir.File("patt");
        if (!dir.path().empty() && mvDetectMarkerLite(lf.data(), 100, &info, &num) == 0 &&
            num == 1 && mvSavePatt(lf.data(), &info[0], path.c_str()) == 0)
            slot = mvLoadPatt(path.c_str());
    }
    if (slot < 0) {
        state.SkipWithError("pattern could not be learnt");
        return;
    }
    mvtest::Frame f = mvtest::makeFrame(640, 480, mvtest::gray(200));
    mvtest::renderMarker(f, cam, pose, look);
    double center[2] = {0, 0}, conv[3][4];
    for (auto _ : state) {
        if (mvDetectMarker(f.data(), 100, &info, &num) != 0) {
            state.SkipWithError("detection failed");
            break;
        }
        int best = -1;
        for (int i = 0; i < num; i++)
            if (info[i].id == slot && (best < 0 || info[i].cf > info[best].cf)) best = i;
        if (best >= 0) benchmark::DoNotOptimize(mvGetTransMat(&info[best], center, 80, conv));
        benchmark::DoNotOptimize(conv);
    }
    mvFreePatt(slot);
}
BENCHMARK(BM_DetectAndFit);

} // namespace
