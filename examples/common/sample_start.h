// Start-up of the samples that track one pattern over the capture interface,
// and the main function's run of a capture sample.
#ifndef MV_COMMON_SAMPLE_START_H
#define MV_COMMON_SAMPLE_START_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// In this order: capture and camera (setupCaptureAndCamera with `config` and
// the camera file `cparam_name`), the pattern file `patt_name` into *patt_id
// (on failure prints "pattern load error !!"), the window over *cparam (zoom 1,
// no full screen, no sub-windows, no HMD). Returns 0, or -1 at the first step
// that fails (later steps not run, no window opened).
int setupSinglePattern(const char *config, const char *cparam_name, const char *patt_name,
                       int *xsize, int *ysize, MVParam *cparam, int *patt_id);
// Runs `init`, starts capture and enters the main loop with no mouse callback,
// `key` and `idle`. The main loop does not return; 0 is for main to pass on.
int runCaptureLoop(void (*init)(void), void (*key)(unsigned char, int, int), void (*idle)(void));

#ifdef __cplusplus
}
#endif

#endif
