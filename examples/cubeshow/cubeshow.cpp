// cubeshow: the smallest complete tracker. Shows the camera image, finds the
// marker that carries the sample pattern and draws a lit blue cube on it.
#include "capture_setup.h"
#include "escape_key.h"
#include "frame_start.h"
#include "lit_cube.h"
#include "sample_start.h"

#include <MV/gsub.h>

#include <stdlib.h>

static char videoConfig[] = "";
static int threshold = 100;
static int frameCount = 0;
static int imageXsize = 0;
static int imageYsize = 0;
static MVParam camera_param;
static int patternId = 0;
static double patternWidth = 80.0;
static double patternCenter[2] = {0.0, 0.0};
static double patternTrans[3][4];

static char cparamName[] = "Data/camera_para.dat";
static char pattName[] = "Data/patt.vemo";
static const float cubeColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};

static void appInit(void);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void appCleanup(void);
static void drawCube(void);

int main(int, char **)
{
    return runCaptureLoop(appInit, appKey, appIdle);
}

// Capture, camera, pattern, window; any failure ends the process.
static void appInit(void)
{
    if (setupSinglePattern(videoConfig, cparamName, pattName, &imageXsize, &imageYsize,
                           &camera_param, &patternId) < 0)
        exit(1);
}

static void appKey(unsigned char key, int, int)
{
    quitOnEscape(key, frameCount, appCleanup);
}

// One frame per call: show it, find the marker, draw the cube on it.
static void appIdle(void)
{
    MVMarkerInfo *marker;

    if (!nextFrameMarker(&frameCount, threshold, patternId, appCleanup, &marker)) return;
    if (marker == nullptr) {
        mvgSwapBuffers();
        return;
    }

    mvGetTransMat(marker, patternCenter, patternWidth, patternTrans);
    drawCube();
    mvgSwapBuffers();
}

static void appCleanup(void)
{
    closeCapture();
    mvgCleanup();
}

static void drawCube(void)
{
    drawLitCube(patternTrans, 50.0, cubeColor);
}
