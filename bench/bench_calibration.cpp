// The dot-grid calibration on 20 rendered views of the 6 x 4 board: the
// distortion search and the camera matrix scan of the calibration library
// beside their plain versions, and the whole fit as the dot-grid calibration
// runs it. The routines' progress lines go to /dev/null while they run.
#include "calib_views.h"
#include "calibration.h"
#include "plain_calibration.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Standard output sent to /dev/null for the lifetime of the object.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved_ = dup(1);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        close(null_fd);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

struct Views {
    MVParam cam = mvtest::standardTestCamera();
    mvtest::CalibViews views = mvtest::renderedViews(cam, mvtest::tiltedBoardViews(20));
    double dist[4] = {0.0, 0.0, 0.0, 1.0};
    std::vector<MVCalibPoint> ideal;

    Views()
    {
        QuietStdout quiet;
        calibDistSearch(views.set(), cam.xsize, cam.ysize, dist, MV_CALIB_DIST_DOTGRID);
        ideal = mvtest::idealPoints(views, dist);
    }
};

Views &views()
{
    static Views v;
    return v;
}

void BM_DistSearchPlain(benchmark::State &state)
{
    Views &v = views();
    const auto variant = (MVCalibDistVariant)state.range(0);
    double out[4];
    QuietStdout quiet;
    for (auto _ : state) plaincalib::distSearch(v.views.set(), 640, 480, out, variant);
}
BENCHMARK(BM_DistSearchPlain)
    ->Arg(MV_CALIB_DIST_DOTGRID)
    ->Arg(MV_CALIB_DIST_NONNEG_SUM)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DistSearchFast(benchmark::State &state)
{
    Views &v = views();
    const auto variant = (MVCalibDistVariant)state.range(0);
    double out[4];
    QuietStdout quiet;
    for (auto _ : state) calibDistSearch(v.views.set(), 640, 480, out, variant);
}
BENCHMARK(BM_DistSearchFast)
    ->Arg(MV_CALIB_DIST_DOTGRID)
    ->Arg(MV_CALIB_DIST_NONNEG_SUM)
    ->Unit(benchmark::kMillisecond);

void BM_CameraMatrixPlain(benchmark::State &state)
{
    Views &v = views();
    double mat[3][4];
    QuietStdout quiet;
    for (auto _ : state) plaincalib::cameraMatrix(v.views.set(), v.dist, 640, 480, mat);
}
BENCHMARK(BM_CameraMatrixPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CameraMatrixFast(benchmark::State &state)
{
    Views &v = views();
    double mat[3][4];
    QuietStdout quiet;
    for (auto _ : state) calibCameraMatrix(v.views.set(), v.dist, 640, 480, mat);
}
BENCHMARK(BM_CameraMatrixFast)->Unit(benchmark::kMillisecond);

// Distortion search and camera matrix scan of the 20 views, as the dot-grid
// calibration runs them one after the other.
void BM_WholeFitFast(benchmark::State &state)
{
    Views &v = views();
    double dist[4], mat[3][4];
    QuietStdout quiet;
    for (auto _ : state) {
        calibDistSearch(v.views.set(), 640, 480, dist, MV_CALIB_DIST_DOTGRID);
        calibCameraMatrix(v.views.set(), dist, 640, 480, mat);
    }
}
BENCHMARK(BM_WholeFitFast)->Unit(benchmark::kMillisecond);

// One straightness score of the 20 views.
void BM_DistErrorPlain(benchmark::State &state)
{
    Views &v = views();
    for (auto _ : state) benchmark::DoNotOptimize(plaincalib::distError(v.views.set(), v.dist));
}
BENCHMARK(BM_DistErrorPlain)->Unit(benchmark::kMicrosecond);

void BM_DistErrorFast(benchmark::State &state)
{
    Views &v = views();
    for (auto _ : state) benchmark::DoNotOptimize(calibDistError(v.views.set(), v.dist));
}
BENCHMARK(BM_DistErrorFast)->Unit(benchmark::kMicrosecond);

// One factor fit (73 scores) of the 20 views at the found centre.
void BM_DistFactorFitPlain(benchmark::State &state)
{
    Views &v = views();
    for (auto _ : state) {
        double f[4] = {v.dist[0], v.dist[1], 0.0, 1.0};
        benchmark::DoNotOptimize(plaincalib::distFactorFit(v.views.set(), f));
    }
}
BENCHMARK(BM_DistFactorFitPlain)->Unit(benchmark::kMillisecond);

void BM_DistFactorFitFast(benchmark::State &state)
{
    Views &v = views();
    for (auto _ : state) {
        double f[4] = {v.dist[0], v.dist[1], 0.0, 1.0};
        benchmark::DoNotOptimize(calibDistFactorFit(v.views.set(), f));
    }
}
BENCHMARK(BM_DistFactorFitFast)->Unit(benchmark::kMillisecond);

// Focal lengths and pose error of the 20 views for one principal point.
void BM_FocalAndErrorPlain(benchmark::State &state)
{
    Views &v = views();
    double f[2], err;
    for (auto _ : state)
        plaincalib::focalAndError(v.views.set(), v.ideal.data(), v.dist, v.dist[0] + 2,
                                  v.dist[1] - 2, f, &err);
}
BENCHMARK(BM_FocalAndErrorPlain)->Unit(benchmark::kMicrosecond);

void BM_FocalAndErrorFast(benchmark::State &state)
{
    Views &v = views();
    double f[2], err;
    for (auto _ : state)
        calibFocalAndError(v.views.set(), v.ideal.data(), v.dist, v.dist[0] + 2, v.dist[1] - 2, f,
                           &err);
}
BENCHMARK(BM_FocalAndErrorFast)->Unit(benchmark::kMicrosecond);

} // namespace
