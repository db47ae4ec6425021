#include "capture_setup.h"

#include <MV/video.h>

#include <stdio.h>

int openVideo(const char *config, int *xsize, int *ysize)
{
    if (mvVideoOpen(config) < 0) return -1;
    if (mvVideoInqSize(xsize, ysize) < 0) return -1;
    return 0;
}

void printImageSize(int xsize, int ysize)
{
    printf("Image size (x,y) = (%d,%d)\n", xsize, ysize);
}

int loadCameraFile(const char *name, MVParam *wparam)
{
    return mvParamLoad(name, 1, wparam) < 0 ? -1 : 0;
}

void installCamera(MVParam *wparam, int xsize, int ysize, MVParam *cparam)
{
    mvParamChangeSize(wparam, xsize, ysize, cparam);
    mvInitCparam(cparam);
}

void printCamera(MVParam *cparam)
{
    printf("*** Camera Parameter ***\n");
    mvParamDisp(cparam);
}

int setupCamera(const char *name, int xsize, int ysize, MVParam *cparam)
{
    MVParam wparam;

    if (loadCameraFile(name, &wparam) < 0) {
        printf("Camera parameter load error !!\n");
        return -1;
    }
    installCamera(&wparam, xsize, ysize, cparam);
    printCamera(cparam);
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
    mvVideoCapStop();
    mvVideoClose();
}
