/*
 * Chains the steps of a frame callback: fetch a frame, detect markers in it, then pick one. Each
 * function builds on the one before and passes a missing frame up as null or 0.
 */
#include "frame_start.h"

#include "frame_detect.h"
#include "marker_choice.h"

#include <MV/video.h>

unsigned char *nextCaptureFrame(void)
{
    mvVideoCapNext();
    unsigned char *frame = mvVideoGetImage();
    // The short sleep keeps an idle callback from spinning while it polls.
    if (frame == nullptr) mvUtilSleep(2);
    return frame;
}

unsigned char *nextDetectedFrame(int *frames, int threshold, MVMarkerInfo **marker_info,
                                 int *marker_num, void (*cleanup)(void))
{
    unsigned char *frame = nextCaptureFrame();
    if (frame == nullptr) return nullptr;
    showAndDetect(frame, frames, threshold, marker_info, marker_num, cleanup);
    return frame;
}

int nextFrameMarker(int *frames, int threshold, int patt_id, void (*cleanup)(void),
                    MVMarkerInfo **marker)
{
    MVMarkerInfo *marker_info;
    int marker_num;

    if (nextDetectedFrame(frames, threshold, &marker_info, &marker_num, cleanup) == nullptr)
        return 0;
    int k = chooseMarker(marker_info, marker_num, patt_id);
    *marker = k == -1 ? nullptr : &marker_info[k];
    // Returned even when no marker matched, so callers must also test *marker for null.
    return 1;
}
