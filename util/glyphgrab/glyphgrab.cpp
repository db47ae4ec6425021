// glyphgrab: the pattern maker. Shows the live camera picture, outlines the
// largest square found in each frame (green edges meet at its corner 0, red
// ones at corner 2) and, on a left click, writes that square's pattern file
// under a name typed on the console. No pattern is loaded, so only size
// decides which square is offered.
//
// The frame is copied before detection: the pattern writer samples the very
// frame the outlined record was found in, and both stay valid until the next
// frame callback.
#include "camera_setup.h"
#include "capture_setup.h"
#include "console_lines.h"
#include "frame_start.h"

#include <MV/gsub.h>
#include <MV/mv.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>

static MVParam camera_param;
static int xsize, ysize;
static unsigned char *frame_copy = nullptr;
static MVMarkerInfo *target_marker = nullptr;
static int threshold = 100;

static char videoConfig[] = "";
static char defaultCparamName[] = "Data/camera_para.dat";

static void appInit(void);
static void appCleanup(void);
static void appIdle(void);
static void appKey(unsigned char key, int x, int y);
static void appMouse(int button, int state, int x, int y);
static void copyImage(const unsigned char *src, unsigned char *dst, int count);
static void askThreshold(void);
static void savePattern(void);

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    appInit();
    mvVideoCapStart();
    mvgMainLoop(appMouse, appKey, appIdle);
    return 0;
}

static void appInit(void)
{
    MVParam wparam;
    char name1[256], name2[256];

    printf("Enter camera parameter filename");
    printf("(%s): ", defaultCparamName);
    fflush(stdout);
    if (readConsoleLine(name1, sizeof name1) == 0) exit(0);
    const char *cparam_name = name2;
    if (sscanf(name1, "%255s", name2) != 1) cparam_name = defaultCparamName;
    if (loadCameraFile(cparam_name, &wparam) < 0) {
        printf("Parameter load error !!\n");
        exit(1);
    }

    if (openVideo(videoConfig, &xsize, &ysize) < 0) exit(1);
    frame_copy = (unsigned char *)malloc((size_t)xsize * ysize * 4);
    if (frame_copy == nullptr) {
        printf("malloc error!!\n");
        exit(1);
    }
    printImageSize(xsize, ysize);

    installCamera(&wparam, xsize, ysize, &camera_param);
    mvParamDisp(&camera_param);

    mvgInit(&camera_param, 1.0, 0, 0, 0, 0);
    mvgDrawMode2D();
}

static void appCleanup(void)
{
    closeCapture();
    mvgCleanup();
}

static void appIdle(void)
{
    unsigned char *frame;
    MVMarkerInfo *marker_info;
    int marker_num;

    if ((frame = nextCaptureFrame()) == nullptr) return;
    copyImage(frame, frame_copy, xsize * ysize * 4);

    if (mvDetectMarker(frame_copy, threshold, &marker_info, &marker_num) < 0) {
        appCleanup();
        exit(1);
    }
    // Strictly larger only: of equal squares the first one found is offered.
    target_marker = nullptr;
    int best_area = 0;
    for (int i = 0; i < marker_num; i++) {
        if (marker_info[i].area > best_area) {
            best_area = marker_info[i].area;
            target_marker = &marker_info[i];
        }
    }

    mvgDispImage(frame_copy, 0, 0);
    if (target_marker != nullptr) {
        double(*v)[2] = target_marker->vertex;
        glLineWidth(2.0f);
        glColor3f(0.0f, 1.0f, 0.0f);
        mvgLineSeg(v[0][0], v[0][1], v[1][0], v[1][1], 0, 0);
        mvgLineSeg(v[3][0], v[3][1], v[0][0], v[0][1], 0, 0);
        glColor3f(1.0f, 0.0f, 0.0f);
        mvgLineSeg(v[1][0], v[1][1], v[2][0], v[2][1], 0, 0);
        mvgLineSeg(v[2][0], v[2][1], v[3][0], v[3][1], 0, 0);
    }
    mvgSwapBuffers();
}

static void appKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 0x1b) {
        appCleanup();
        exit(0);
    }
    if (key == 't') askThreshold();
}

static void appMouse(int button, int state, int x, int y)
{
    (void)x;
    (void)y;
    if (state != 0) return;
    if (button == 2) {
        appCleanup();
        exit(0);
    }
    if (button == 1) askThreshold();
    if (button == 0 && target_marker != nullptr) savePattern();
}

static void copyImage(const unsigned char *src, unsigned char *dst, int count)
{
    for (int i = 0; i < count; i++) dst[i] = src[i];
}

// A value that is not a number leaves the threshold as it was.
static void askThreshold(void)
{
    printf("Enter new threshold value (default = 100): ");
    fflush(stdout);
    if (scanf("%d", &threshold) != EOF) discardInputLine();
    printf("\n");
}

static void savePattern(void)
{
    char name1[256], name2[256];

    printf("Enter filename: ");
    fflush(stdout);
    if (readConsoleLine(name1, sizeof name1) == 0) return;
    if (sscanf(name1, "%255s", name2) != 1) return;
    if (mvSavePatt(frame_copy, target_marker, name2) < 0) printf("ERROR!!\n");
    else printf("  Saved\n");
}
