// Camera set-up of the samples, whatever their frames come from: the camera
// record read from its file, rescaled to the frame size, installed in the core
// library and printed.
#ifndef MV_COMMON_CAMERA_SETUP_H
#define MV_COMMON_CAMERA_SETUP_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// Prints "Image size (x,y) = (xsize,ysize)".
void printImageSize(int xsize, int ysize);
// Reads one mono camera record from the file `name` into *wparam. Returns 0,
// or -1 when the file cannot be loaded (nothing printed).
int loadCameraFile(const char *name, MVParam *wparam);
// Rescales *wparam to the frame size xsize × ysize into *cparam and installs
// *cparam as the core library's camera.
void installCamera(MVParam *wparam, int xsize, int ysize, MVParam *cparam);
// Prints "*** Camera Parameter ***" and then *cparam.
void printCamera(MVParam *cparam);
// Loads, installs and prints the camera of the file `name` for the frame size
// xsize × ysize. On a load failure prints "Camera parameter load error !!" and
// returns -1 with *cparam unwritten; otherwise returns 0.
int setupCamera(const char *name, int xsize, int ysize, MVParam *cparam);

#ifdef __cplusplus
}
#endif

#endif
