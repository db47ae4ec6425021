/*
 * Opens capture before the camera is set up, because the frame size reported by the open device is
 * what the camera record is rescaled to.
 */
#include "capture_setup.h"

#include "camera_setup.h"

#include <MV/video.h>

int openVideo(const char *config, int *xsize, int *ysize)
{
    if (mvVideoOpen(config) < 0) return -1;
    if (mvVideoInqSize(xsize, ysize) < 0) return -1;
    return 0;
}

int setupCaptureAndCamera(const char *config, const char *cparam_name, int *xsize, int *ysize,
                          MVParam *cparam)
{
    if (openVideo(config, xsize, ysize) < 0) return -1;
    printImageSize(*xsize, *ysize);
    return setupCamera(cparam_name, *xsize, *ysize, cparam);
}

void closeCapture(void)
{
    // Capture is stopped while the device is still open.
    mvVideoCapStop();
    mvVideoClose();
}
