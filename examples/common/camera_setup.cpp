/*
 * Prepares the camera for a given frame size: the file's record is loaded into a local copy,
 * rescaled into the caller's record, installed in the library and printed.
 */
#include "camera_setup.h"

#include <stdio.h>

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
    // Rescaling comes first, since mvInitCparam has to receive the record that matches the actual
    // frame size.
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
