// lenswarp's frames: the capture interface.
#include "lenswarp_capture.h"

#include <MV/util.h>
#include <MV/video.h>

#include "calib_marking.h"

#include <cstdio>
#include <cstdlib>

// Serves frames from one video device, held by the MV video calls rather than by a handle here.
// captureOpen comes first, captureStart and captureStop may then alternate, and captureEnd stops
// and closes the device.
void captureOpen(int argc, char **argv, int *xsize, int *ysize)
{
    static char wvconf[256];
    if (calibVideoConfig(argc, argv, wvconf, sizeof wvconf) < 0) {
        std::printf("The command line is too long for the video configuration "
                    "(at most %d characters).\n",
                    (int)sizeof wvconf - 1);
        std::exit(0);
    }
    if (mvVideoOpen(wvconf) < 0) std::exit(0);
    if (mvVideoInqSize(xsize, ysize) < 0) std::exit(0);
}

void captureStart(void)
{
    mvVideoCapStart();
}

unsigned char *captureLiveFrame(void)
{
    mvVideoCapNext();
    return mvVideoGetImage();
}

unsigned char *captureGrab(void)
{
    // Polls every 2 ms with no time limit, so the caller blocks until a frame arrives.
    unsigned char *frame;
    while ((frame = mvVideoGetImage()) == nullptr) mvUtilSleep(2);
    return frame;
}

void captureStop(void)
{
    mvVideoCapStop();
}

void captureEnd(void)
{
    mvVideoCapStop();
    mvVideoClose();
}
