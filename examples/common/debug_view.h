// The samples' debug view: the binarised image of the last detection in a
// sub-window of choice, and the full view of the samples with two sub-windows
// (the frame in sub-window (1, 1), the binarised image in (2, 1) with the
// identified markers outlined in red).
#ifndef MV_COMMON_DEBUG_VIEW_H
#define MV_COMMON_DEBUG_VIEW_H

#include <MV/mv.h>

#ifdef __cplusplus
extern "C" {
#endif

// Shows the core's debug image of the last detection (mvImage, half size in
// half-image processing mode) in sub-window (xwin, ywin). Expects 2D drawing
// mode.
void drawDebugImage(int xwin, int ywin);
// Shows `frame` and the core's debug image (mvImage, half size in half-image
// processing mode) and outlines, 3 pixels wide, every entry of
// marker_info[0 .. marker_num - 1] whose id is 0 or more. Expects 2D drawing
// mode and a window opened with at least two sub-window columns.
void drawDebugView(const unsigned char *frame, MVMarkerInfo *marker_info, int marker_num);

#ifdef __cplusplus
}
#endif

#endif
