// stripetrack: marker detection and frame display without a camera. Builds a
// test image in memory (one-pixel rows, one-pixel columns or a grid), detects
// markers on it once each time it changes and shows it in every frame, with the
// binarised image and the identified squares in a debug view. The space bar
// steps to the next image; the frame rate is printed every 100 frames.
//
// Run it from build/<config>/bin: it reads ../../bin/Data/camera_para.dat.
#include "test_image.h"

#include "camera_setup.h"
#include "debug_view.h"
#include "escape_key.h"
#include "frame_rate.h"
#include "mode_switch.h"

#include <MV/gsub.h>
#include <MV/mv.h>

#include <stdio.h>
#include <stdlib.h>

static int imageXsize = 640;
static int imageYsize = 480;
static unsigned char testImage[640 * 480 * 4];
static int testMode = TEST_ROWS;
static MVMarkerInfo *testMarkerInfo = nullptr;
static int testMarkerNum = 0;
static int frameCount = 0;
static MVParam camera_param;

static char cparamName[] = "../../bin/Data/camera_para.dat";

static int appInit(int argc, char **argv);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void appCleanup(void);
static void makeTestImage(int mode);
static void printModes(void);

int main(int argc, char **argv)
{
    if (appInit(argc, argv) < 0) exit(1);
    mvgMainLoop(nullptr, appKey, appIdle);
    return 0;
}

static int appInit(int, char **)
{
    printImageSize(imageXsize, imageYsize);
    if (setupCamera(cparamName, imageXsize, imageYsize, &camera_param) < 0) exit(1);
    mvgInit(&camera_param, 1.0, 0, 2, 1, 0);

    mvFittingMode = 0;
    mvImageProcMode = 1;
    mvgDrawMode = 1;
    mvgTexmapMode = 0;

    makeTestImage(testMode);
    printModes();
    return 0;
}

static void appKey(unsigned char key, int, int)
{
    if (key == ' ') {
        testMode = (testMode + 1) % 3;
        makeTestImage(testMode);
        return;
    }
    if (switchViewMode(key, frameCount)) {
        frameCount = 0;
        printModes();
        return;
    }
    quitOnEscape(key, frameCount, appCleanup);
}

// Shows the test image; no detection here, the debug view shows that of the
// image's last change.
static void appIdle(void)
{
    if (frameCount == 100) {
        printFrameRate(100);
        frameCount = 0;
    }
    countFrame(&frameCount);

    mvgDrawMode2D();
    mvgDispImage(testImage, 0, 0);
    if (mvDebug) drawDebugView(testImage, testMarkerInfo, testMarkerNum);
    mvgSwapBuffers();
}

static void appCleanup(void)
{
    mvgCleanup();
}

// Fills the test image and detects markers on it, with the debug image written
// whatever the debug view shows.
static void makeTestImage(int mode)
{
    fillTestImage(testImage, imageXsize, imageYsize, mode);
    int debug = mvDebug;
    mvDebug = 1;
    if (mvDetectMarker(testImage, 100, &testMarkerInfo, &testMarkerNum) < 0) {
        appCleanup();
        exit(1);
    }
    mvDebug = debug;
}

static void printModes(void)
{
    printModeLines();
}
