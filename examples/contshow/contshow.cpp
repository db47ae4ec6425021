// contshow: cubeshow with continuous pose. While the marker stays in view its
// pose is refined from the previous frame's pose; 'c' switches to estimating
// every pose from scratch and back.
#include "single_marker.h"

#include <MV/gsub.h>

#include <stdio.h>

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
    return runSample(appKey, appIdle);
}

// Escape as in every single-marker sample; 'c' switches the pose mode.
static void appKey(unsigned char key, int x, int y)
{
    if (key == 'c') {
        printFrameRate();
        frameCount = 0;
        continuousMode = 1 - continuousMode;
        if (continuousMode) printf("Continuous mode: Using mvGetTransMatCont.\n");
        else printf("One shot mode: Using mvGetTransMat.\n");
        return;
    }
    escapeKey(key, x, y);
}

static void appIdle(void)
{
    int had_frame;
    MVMarkerInfo *marker = nextFrameMarker(&had_frame);
    if (!had_frame) return;
    if (marker == nullptr) {
        prevMarkerFound = 0;
        mvgSwapBuffers();
        return;
    }

    if (continuousMode == 0 || prevMarkerFound == 0) {
        mvGetTransMat(marker, patternCenter, (double)patternWidth, patternTrans);
    } else {
        mvGetTransMatCont(marker, patternTrans, patternCenter, (double)patternWidth, patternTrans);
    }
    prevMarkerFound = 1;

    drawCube(patternTrans);
    mvgSwapBuffers();
}

static void drawCube(double trans[3][4])
{
    drawCubeOn(trans);
}
