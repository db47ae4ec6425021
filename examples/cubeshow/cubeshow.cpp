// cubeshow: the smallest complete tracker. Shows the camera image, finds the
// marker that carries the sample pattern and draws a lit blue cube on it.
#include "single_marker.h"

#include <MV/gsub.h>

#include <stddef.h>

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
    return runSample(appKey, appIdle);
}

static void appKey(unsigned char key, int x, int y)
{
    escapeKey(key, x, y);
}

// One frame per call: show it, find the marker, draw the cube on it.
static void appIdle(void)
{
    int had_frame;
    MVMarkerInfo *marker = nextFrameMarker(&had_frame);
    if (!had_frame) return;
    if (marker == nullptr) {
        mvgSwapBuffers();
        return;
    }

    mvGetTransMat(marker, patternCenter, patternWidth, patternTrans);
    drawCube();
    mvgSwapBuffers();
}

static void drawCube(void)
{
    drawCubeOn(patternTrans);
}
