// objectshow: tracks every marker named in an object data file and draws its
// object on it (a cube, a sphere, a torus or a cone). Keys switch the core's and
// the graphics library's processing and drawing modes at run time, the
// threshold and a debug view; the frame rate is printed every 30 frames.
//
//   objectshow [-c <camera parameter file>] [-o <object data file>]
#include "object_data.h"
#include "object_drawing.h"

#include "capture_setup.h"
#include "debug_view.h"
#include "escape_key.h"
#include "frame_rate.h"
#include "frame_start.h"
#include "marker_choice.h"
#include "mode_switch.h"
#include "threshold_input.h"

#include <MV/gsub.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char videoConfig[] = "";
static int threshold = 100;
static int frameCount = 0;
static int imageXsize = 0;
static int imageYsize = 0;
static MVParam camera_param;
static ObjectData *objectList = nullptr;
static int objectCount = 0;
static double patternCenter[2] = {0.0, 0.0};

static int appInit(int argc, char **argv);
static void printUsage(const char *name);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void appCleanup(void);
static void printModes(void);

int main(int argc, char **argv)
{
    if (appInit(argc, argv) < 0) exit(1);
    mvVideoCapStart();
    mvgMainLoop(nullptr, appKey, appIdle);
    return 0;
}

// Takes the value of option argv[i] into `name` (256 bytes); a missing value,
// one that looks like an option or one too long for the buffer is refused.
static void takeOptionValue(int argc, char **argv, int i, char name[256])
{
    if (i + 1 >= argc || argv[i + 1][0] == '-' || strlen(argv[i + 1]) > 255) printUsage(argv[0]);
    strcpy(name, argv[i + 1]);
}

static int appInit(int argc, char **argv)
{
    char cparaname[256] = "Data/camera_para.dat";
    char odataname[256] = "Data/object_data";

    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-c") == 0) takeOptionValue(argc, argv, i++, cparaname);
        else if (strcmp(argv[i], "-o") == 0) takeOptionValue(argc, argv, i++, odataname);
        else printUsage(argv[0]);
    }

    if ((objectList = readObjectData(odataname, &objectCount)) == nullptr) exit(1);

    if (setupCaptureAndCamera(videoConfig, cparaname, &imageXsize, &imageYsize, &camera_param) < 0)
        exit(1);
    mvgInit(&camera_param, 1.0, 0, 2, 1, 0);

    printModes();
    return 0;
}

static void printUsage(const char *name)
{
    printf("Usage: %s [options]\n", name);
    printf("   Options:\n");
    printf("      -c <camera parameter filename>\n");
    printf("      -o <object data filename>\n");
    printf("\n");
    exit(1);
}

static void appKey(unsigned char key, int, int)
{
    if (switchViewMode(key, frameCount)) {
        frameCount = 0;
        printModes();
        return;
    }
    switch (key) {
    case 0x1b:
        quitOnEscape(key, frameCount, appCleanup);
        return;
    case 'p':
        mvMatchingPCAMode = 1 - mvMatchingPCAMode;
        break;
    case 't':
        printFrameRate(frameCount);
        printf("Enter new threshold value (current = %d): ", threshold);
        readThresholdAnswer(&threshold);
        break;
    case 'z':
        mvFittingMode = mvFittingMode == 0 ? 1 : 0;
        printFrameRate(frameCount);
        break;
    case 'x':
        mvImageProcMode = mvImageProcMode == 0 ? 1 : 0;
        printFrameRate(frameCount);
        break;
    case 'm':
        mvTemplateMatchingMode = mvTemplateMatchingMode == 0 ? 1 : 0;
        printFrameRate(frameCount);
        break;
    default:
        return;
    }
    frameCount = 0;
    printModes();
}

// One frame per call: finds every object's marker, draws the objects found.
// When no frame came (the source has gone), it returns to the main loop, which
// so keeps answering keys while the next calls watch for the source.
static void appIdle(void)
{
    unsigned char *frame;
    MVMarkerInfo *marker_info;
    int marker_num;

    if (frameCount == 0) mvUtilTimerReset();
    if ((frame = nextCaptureFrame()) == nullptr) return;

    mvgDrawMode2D();
    mvgDispImage(frame, 0, 0);

    if (mvDetectMarker(frame, threshold, &marker_info, &marker_num) < 0) {
        appCleanup();
        exit(1);
    }
    if (mvDebug) drawDebugView(frame, marker_info, marker_num);

    for (int i = 0; i < objectCount; i++) {
        ObjectData *obj = &objectList[i];
        int k = chooseMarker(marker_info, marker_num, obj->patt_id);
        obj->found = 0;
        if (k == -1) continue;
        mvGetTransMat(&marker_info[k], patternCenter, obj->width, obj->trans);
        obj->found = 1;
    }

    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawObjects(objectList, objectCount);

    if (++frameCount == 30) {
        printFrameRate(30);
        frameCount = 0;
    }
    mvgSwapBuffers();
}

static void appCleanup(void)
{
    closeCapture();
    mvgCleanup();
}

static void printModes(void)
{
    printModeLines();
    if (mvMatchingPCAMode == 0) printf("MatchingPCAMode (P)   : Without PCA\n");
    else printf("MatchingPCAMode (P)   : With PCA\n");
}
