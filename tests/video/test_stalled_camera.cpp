// The capture interface on a camera that opens but never delivers a frame.
// The camera is made here: this test's own definitions of the libv4l2 calls
// that the frame source makes take the place of the library's, and describe a
// device that captures 640 x 480 blue-green-red frames by reading, whose reads
// are ready at once and bring nothing (as those of a camera that failed).
#include <MV/video.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framesource/frame_source.h"
#include "image_files.h"

extern "C" {

int v4l2_open(const char *, int, ...)
{
    return open("/dev/null", O_RDONLY); // always ready to read, never any data
}

int v4l2_close(int fd)
{
    return close(fd);
}

int v4l2_ioctl(int, unsigned long int request, ...)
{
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (request == VIDIOC_QUERYCAP) {
        v4l2_capability *cap = static_cast<v4l2_capability *>(arg);
        std::memset(cap, 0, sizeof *cap);
        std::snprintf(reinterpret_cast<char *>(cap->card), sizeof cap->card, "stalled camera");
        cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE;
        return 0;
    }
    if (request == VIDIOC_G_FMT || request == VIDIOC_S_FMT) {
        v4l2_pix_format &pix = static_cast<v4l2_format *>(arg)->fmt.pix;
        pix.width = 640;
        pix.height = 480;
        pix.pixelformat = V4L2_PIX_FMT_BGR24;
        pix.bytesperline = 640 * 3;
        return 0;
    }
    errno = EINVAL;
    return -1;
}

ssize_t v4l2_read(int, void *, size_t)
{
    return 0;
}

} // extern "C"

namespace {

TEST(StalledCamera, OpenReportsTheMissingFirstFrameAndAnEmptySize)
{
    setenv("MV_VIDEO_SOURCE", "/dev/null", 1); // a character device: taken for a camera
    auto r = mvtest::RunInChild([] {
        mvsrc::SetWaitLimitForTesting(300); // in place of the 40 s of the first frame
        if (mvVideoOpen("") != 0) return 1;
        mvsrc::SetWaitLimitForTesting(-1);
        int x = -1, y = -1;
        if (mvVideoInqSize(&x, &y) != 0) return 2;
        if (x != 0 || y != 0) return 3;
        // Later frames fail alike, each call after a short wait (the camera is
        // asked again and again, but a caller calling in a loop does not spin),
        // and the loss is said once; the open stays done.
        for (int call = 0; call < 3; call++) {
            const auto start = std::chrono::steady_clock::now();
            if (mvVideoGetImage() != nullptr) return 4;
            const auto took = std::chrono::steady_clock::now() - start;
            if (took >= std::chrono::seconds(2)) return 5;
            if (took < std::chrono::milliseconds(200)) return 6;
        }
        if (mvVideoOpen("") != 0) return 7;
        return 0;
    });
    unsetenv("MV_VIDEO_SOURCE");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "Error in v_open: Couldn't get the image (init)\n"
                     "Size = [0, 0]\n"
                     "Couldn't get the image\n");
}

} // namespace
