/*
 * Starts a one-pattern sample and hands control to the main loop. The steps that can fail come
 * before the window opens. Since init returns nothing, runCaptureLoop cannot see a failed
 * start-up, so init has to end the process itself.
 */
#include "sample_start.h"

#include "capture_setup.h"

#include <MV/gsub.h>
#include <MV/video.h>

#include <stdio.h>

int setupSinglePattern(const char *config, const char *cparam_name, const char *patt_name,
                       int *xsize, int *ysize, MVParam *cparam, int *patt_id)
{
    if (setupCaptureAndCamera(config, cparam_name, xsize, ysize, cparam) < 0) return -1;
    if ((*patt_id = mvLoadPatt(patt_name)) < 0) {
        printf("pattern load error !!\n");
        return -1;
    }
    mvgInit(cparam, 1.0, 0, 0, 0, 0);
    return 0;
}

int runCaptureLoop(void (*init)(void), void (*key)(unsigned char, int, int), void (*idle)(void))
{
    init();
    mvVideoCapStart();
    mvgMainLoop(nullptr, key, idle);
    return 0;
}
