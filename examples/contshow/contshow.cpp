// contshow: cubeshow with continuous pose. While the marker stays in view its
// pose is refined from the previous frame's pose; 'c' switches to estimating
// every pose from scratch and back.
#include "capture_setup.h"
#include "escape_key.h"
#include "frame_rate.h"
#include "frame_start.h"
#include "lit_cube.h"
#include "sample_start.h"

#include <MV/gsub.h>

#include <stdio.h>
#include <stdlib.h>

static char videoConfig[] = "";
static int threshold = 100;
static int frameCount = 0;
static int imageXsize = 0;
static int imageYsize = 0;
static MVParam camera_param;
static int patternId = 0;
static int patternWidth = 80;
static double patternCenter[2] = {0.0, 0.0};
static double patternTrans[3][4];
static int continuousMode = 1;
static int prevMarkerFound = 0;

static char cparamName[] = "Data/camera_para.dat";
static char pattName[] = "Data/patt.vemo";
static const float cubeColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};

static void appInit(void);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void appCleanup(void);
static void drawCube(double trans[3][4]);

int main(int, char **)
{
    return runCaptureLoop(appInit, appKey, appIdle);
}

// The start-up of cubeshow: capture, camera, pattern, window.
static void appInit(void)
{
    if (setupSinglePattern(videoConfig, cparamName, pattName, &imageXsize, &imageYsize,
                           &camera_param, &patternId) < 0)
        exit(1);
}

// Escape ends the program; 'c' switches the pose mode and restarts the
// frame-rate count.
static void appKey(unsigned char key, int, int)
{
    if (key == 'c') {
        printFrameRate(frameCount);
        frameCount = 0;
        continuousMode = 1 - continuousMode;
        if (continuousMode) printf("Continuous mode: Using mvGetTransMatCont.\n");
        else printf("One shot mode: Using mvGetTransMat.\n");
        return;
    }
    quitOnEscape(key, frameCount, appCleanup);
}

// A frame without an image changes neither the previous pose nor whether the
// marker was found before: continuity is judged over handled frames.
static void appIdle(void)
{
    MVMarkerInfo *marker;

    if (!nextFrameMarker(&frameCount, threshold, patternId, appCleanup, &marker)) return;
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

static void appCleanup(void)
{
    closeCapture();
    mvgCleanup();
}

static void drawCube(double trans[3][4])
{
    drawLitCube(trans, 50.0, cubeColor);
}
