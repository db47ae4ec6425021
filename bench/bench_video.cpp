// Cost of taking one 640 x 480 frame through each capture back-end, from a
// single image file (the source's own cost is one frame copy).
#include <MV/MVFrameGrabber.h>
#include <MV/video.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "dshow/devices.h"
#include "image_files.h"

namespace {

// The folder and its frame are made on the first call and shared by both benchmarks. dir is
// declared first because the initialiser of written, which runs only once, needs its path.
const mvtest::TempDir &Folder()
{
    static mvtest::TempDir dir;
    static bool written =
        mvtest::writePng(mvtest::PatternFrame(640, 480, 1), dir.File("frame.png"));
    (void)written;
    return dir;
}

void BM_CaptureInterfaceGetImage(benchmark::State &state)
{
    // The source has to be in the environment before the open call, which is given no
    // configuration of its own.
    setenv("MV_VIDEO_SOURCE", Folder().File("frame.png").c_str(), 1);
    mvVideoOpen(nullptr);
    for (auto _ : state) {
        mvVideoCapNext();
        benchmark::DoNotOptimize(mvVideoGetImage());
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_CaptureInterfaceGetImage);

void BM_FrameGrabberGrabFlipped(benchmark::State &state)
{
    const std::vector<mvdshow::DeviceDesc> devices{{true, "bench", Folder().File("frame.png")}};
    mvdshow::SetDeviceListForTesting(&devices);
    CoInitialize(nullptr);
    {
        // The inner scope destroys the grabber while COM is still initialised. The device list is
        // reset afterwards, before the local vector it points to goes away.
        MVFrameGrabber grabber;
        grabber.Init(0, false);
        grabber.SetFlippedImage(true);
        for (auto _ : state) {
            grabber.GrabFrame();
            benchmark::DoNotOptimize(grabber.GetBuffer());
        }
    }
    CoUninitialize();
    mvdshow::SetDeviceListForTesting(nullptr);
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_FrameGrabberGrabFlipped);

} // namespace
