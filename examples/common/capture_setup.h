// Capture set-up of the samples on the capture interface: the video device
// opened with a configuration string, then the camera for its frame size
// (camera_setup.h); and the matching shutdown of capture.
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
