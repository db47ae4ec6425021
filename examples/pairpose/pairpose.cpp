// pairpose: tracks two markers with different patterns, draws a sphere on the
// first and a cone on the second and, in every frame that shows both, prints
// the pose of the second in the coordinates of the first: the relation of the
// two markers, whatever the camera's own position.
#include "capture_setup.h"
#include "escape_key.h"
#include "frame_start.h"
#include "pattern_models.h"
#include "sample_start.h"

#include <MV/gsub.h>

#include <stdlib.h>

static char videoConfig[] = "";
static int threshold = 100;
static int frameCount = 0;
static int imageXsize = 0;
static int imageYsize = 0;
static MVParam camera_param;

static char cparamName[] = "Data/camera_para.dat";
static PatternModel patternModels[2] = {
    {"Data/patt.vemo", -1, 1, 0, 80.0, {0.0, 0.0}, {{0.0}}},
    {"Data/patt.kanji", -1, 2, 0, 80.0, {0.0, 0.0}, {{0.0}}},
};

static void appInit(void);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void appCleanup(void);

int main(int, char **)
{
    return runCaptureLoop(appInit, appKey, appIdle);
}

// Capture, camera, both patterns, window; any failure ends the process.
static void appInit(void)
{
    if (setupCaptureAndCamera(videoConfig, cparamName, &imageXsize, &imageYsize, &camera_param) < 0)
        exit(1);
    if (setupPatternModels(patternModels, 2, &camera_param) < 0) exit(1);
}

static void appKey(unsigned char key, int, int)
{
    quitOnEscape(key, frameCount, appCleanup);
}

// One frame per call: both models drawn where their markers are, the
// relation printed after the frame is on the screen.
static void appIdle(void)
{
    MVMarkerInfo *marker_info;
    int marker_num;

    if (nextDetectedFrame(&frameCount, threshold, &marker_info, &marker_num, appCleanup) == nullptr)
        return;
    showPairFrame(patternModels, marker_info, marker_num);
}

static void appCleanup(void)
{
    closeCapture();
    mvgCleanup();
}
