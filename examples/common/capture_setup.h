// Capture and camera set-up of the samples: the video device opened with a
// configuration string, the camera record read from its file, rescaled to the
// frame size, installed in the core library and printed; and the matching
// shutdown of capture.
#ifndef MV_COMMON_CAPTURE_SETUP_H
#define MV_COMMON_CAPTURE_SETUP_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens the video device with `config` and writes the frame size to *xsize and
// *ysize. Returns 0, or -1 when either step fails (nothing printed; the size
// is left unwritten when the open failed).
int openVideo(const char *config, int *xsize, int *ysize);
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
// openVideo, printImageSize and setupCamera in this order. Returns 0, or -1 at
// the first step that fails (later steps not run).
int setupCaptureAndCamera(const char *config, const char *cparam_name, int *xsize, int *ysize,
                          MVParam *cparam);
// Stops capture and closes the video device.
void closeCapture(void);

#ifdef __cplusplus
}
#endif

#endif
