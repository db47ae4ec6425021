// A real camera through both back-ends; skipped where no camera is plugged in.
#include <MV/MVFrameGrabber.h>
#include <MV/video.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "framesource/frame_source.h"
#include "image_files.h"

namespace {

TEST(Camera, DeliversFramesThroughBothBackEnds)
{
    const std::vector<mvsrc::CameraInfo> cams = mvsrc::ListCameras();
    if (cams.empty()) GTEST_SKIP() << "no V4L2 camera on this machine";
    const std::string device = cams.front().path;
    // Set before the child starts, so that both back-ends open the same camera.
    setenv("MV_VIDEO_SOURCE", device.c_str(), 1);

    // The result tells which step failed: 1 for the picture size, 2 for one of three frames.
    auto r = mvtest::RunInChild([] {
        mvVideoOpen("");
        int x = 0, y = 0;
        if (mvVideoInqSize(&x, &y) != 0 || x <= 0 || y <= 0) return 1;
        for (int i = 0; i < 3; i++) {
            if (!mvVideoGetImage()) return 2;
        }
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;

    // The inner block destroys the grabber before the layer is shut down by CoUninitialize.
    CoInitialize(nullptr);
    {
        MVFrameGrabber grabber;
        grabber.Init(0, false);
        grabber.SetFlippedImage(true);
        ASSERT_GT(grabber.GetWidth(), 0);
        ASSERT_GT(grabber.GetHeight(), 0);
        grabber.GrabFrame();
        // Four bytes per pixel: a 640 x 480 picture makes 1228800 bytes.
        EXPECT_EQ(grabber.GetBufferSize(), grabber.GetWidth() * grabber.GetHeight() * 4);
    }
    CoUninitialize();
    unsetenv("MV_VIDEO_SOURCE");
}

} // namespace
