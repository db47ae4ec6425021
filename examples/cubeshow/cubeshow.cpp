// cubeshow: the smallest complete tracker. Shows the camera image, finds the
// marker that carries the sample pattern and draws a lit blue cube on it.
#include "single_marker.h"

#include <MV/gsub.h>
#include <MV/video.h>

#include <stdio.h>
#include <stdlib.h>

static double patternWidth = 80.0;
static double patternCenter[2] = {0.0, 0.0};
static double patternTrans[3][4];

static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void drawCube(void);

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    appInit();
    mvVideoCapStart();
    mvgMainLoop(NULL, appKey, appIdle);
    return 0;
}

static void appKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 0x1b) {
        printFrameRate();
        appCleanup();
        exit(0);
    }
}

static void appIdle(void)
{
    MVMarkerInfo *marker_info;
    int marker_num;
    unsigned char *frame;

    mvVideoCapNext();
    if ((frame = mvVideoGetImage()) == NULL) {
        mvUtilSleep(2);
        return;
    }
    if (frameCount == 0) mvUtilTimerReset();
    frameCount++;

    mvgDrawMode2D();
    mvgDispImage(frame, 0, 0);

    if (mvDetectMarker(frame, threshold, &marker_info, &marker_num) < 0) {
        appCleanup();
        exit(0);
    }

    int k = chooseMarker(marker_info, marker_num, patternId);
    if (k == -1) {
        mvgSwapBuffers();
        return;
    }

    mvGetTransMat(&marker_info[k], patternCenter, patternWidth, patternTrans);
    drawCube();
    mvgSwapBuffers();
}

static void drawCube(void)
{
    drawCubeOn(patternTrans);
}
