// The first steps of the frame callbacks of the samples on the capture
// interface: the next frame from capture, counted, shown as background and
// searched for markers (frame_detect.h).
#ifndef MV_COMMON_FRAME_START_H
#define MV_COMMON_FRAME_START_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// Asks for the next frame and takes it. Returns the frame, valid until the next
// call, or NULL after a 2 ms sleep when none is available.
unsigned char *nextCaptureFrame(void);
// Takes the next frame; when there is one, counts it in *frames (countFrame),
// shows it as the main window's background and detects markers in it at
// `threshold` into *marker_info and *marker_num (the array owned by the core
// library, valid until the next detection). A failed detection runs `cleanup`
// and ends the process with code 1. Returns the frame, or NULL when none was
// available (nothing counted, drawn or written).
unsigned char *nextDetectedFrame(int *frames, int threshold, MVMarkerInfo **marker_info,
                                 int *marker_num, void (*cleanup)(void));
// nextDetectedFrame, then the choice among the detected markers of the one
// carrying `patt_id` (chooseMarker) into *marker, NULL when none carries it.
// Returns 1 when a frame was handled, 0 when none was available (*marker
// unwritten).
int nextFrameMarker(int *frames, int threshold, int patt_id, void (*cleanup)(void),
                    MVMarkerInfo **marker);

#ifdef __cplusplus
}
#endif

#endif
