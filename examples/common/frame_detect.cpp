/*
 * Counts and draws a frame before detection; when detection fails the process ends here, so
 * callers need no error check.
 */
#include "frame_detect.h"

#include "frame_rate.h"

#include <MV/gsub.h>

#include <stdlib.h>

void showAndDetect(unsigned char *frame, int *frames, int threshold, MVMarkerInfo **marker_info,
                   int *marker_num, void (*cleanup)(void))
{
    countFrame(frames);

    mvgDrawMode2D();
    mvgDispImage(frame, 0, 0);

    if (mvDetectMarker(frame, threshold, marker_info, marker_num) < 0) {
        cleanup();
        exit(1);
    }
}
