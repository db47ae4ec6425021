// The step of the samples' frame callbacks that follows taking a frame,
// wherever the frame came from: counted, shown as background and searched for
// markers.
#ifndef MV_COMMON_FRAME_DETECT_H
#define MV_COMMON_FRAME_DETECT_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// Counts `frame` in *frames (countFrame), shows it as the main window's
// background and detects markers in it at `threshold` into *marker_info and
// *marker_num (the array owned by the core library, valid until the next
// detection). A failed detection runs `cleanup` and ends the process with code 1.
void showAndDetect(unsigned char *frame, int *frames, int threshold, MVMarkerInfo **marker_info,
                   int *marker_num, void (*cleanup)(void));

#ifdef __cplusplus
}
#endif

#endif
