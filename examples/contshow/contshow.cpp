// contshow: cubeshow with continuous pose. While the marker stays in view its
// pose is refined from the previous frame's pose; 'c' switches to estimating
// every pose from scratch and back.
#include "single_marker.h"

#include <MV/gsub.h>
#include <MV/video.h>

#include <stdio.h>
#include <stdlib.h>

static int patternWidth = 80;
static double patternCenter[2] = {0.0, 0.0};
static double patternTrans[3][4];
static int continuousMode = 1;
static int prevMarkerFound = 0;

static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void drawCube(double trans[3][4]);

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
    if (key == 'c') {
        printFrameRate();
        frameCount = 0;
        continuousMode = 1 - continuousMode;
        if (continuousMode) printf("Continuous mode: Using mvGetTransMatCont.\n");
        else printf("One shot mode: Using mvGetTransMat.\n");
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
        prevMarkerFound = 0;
        mvgSwapBuffers();
        return;
    }

    if (continuousMode == 0 || prevMarkerFound == 0) {
        mvGetTransMat(&marker_info[k], patternCenter, (double)patternWidth, patternTrans);
    } else {
        mvGetTransMatCont(&marker_info[k], patternTrans, patternCenter, (double)patternWidth,
                          patternTrans);
    }
    prevMarkerFound = 1;

    drawCube(patternTrans);
    mvgSwapBuffers();
}

static void drawCube(double trans[3][4])
{
    drawCubeOn(trans);
}
