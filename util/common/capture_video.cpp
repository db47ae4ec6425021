// Frames of dotboard and lenswarp: the capture interface.
#include "calib_capture.h"

#include "calib_marking.h"

#include <MV/util.h>
#include <MV/video.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

void calibCaptureOpen(int argc, char **argv, size_t config_size, int *xsize, int *ysize)
{
    static std::vector<char> config;
    config.assign(config_size, '\0');
    if (calibVideoConfig(argc, argv, config.data(), config_size) < 0) {
        std::printf("The command line is too long for the video configuration "
                    "(at most %d characters).\n",
                    (int)config_size - 1);
        std::exit(0);
    }
    if (mvVideoOpen(config.data()) < 0) std::exit(0);
    if (mvVideoInqSize(xsize, ysize) < 0) std::exit(0);
}

void calibCaptureStart(void)
{
    mvVideoCapStart();
}

unsigned char *calibCaptureLiveFrame(void)
{
    mvVideoCapNext();
    return mvVideoGetImage();
}

unsigned char *calibCaptureGrab(void)
{
    unsigned char *frame;
    while ((frame = mvVideoGetImage()) == nullptr) mvUtilSleep(2);
    return frame;
}

void calibCaptureStop(void)
{
    mvVideoCapStop();
}

void calibCaptureEnd(void)
{
    mvVideoCapStop();
    mvVideoClose();
}
