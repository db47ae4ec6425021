// boardtrack: tracks one object that carries several markers, the board of
// Data/multi/marker.dat. Each frame the object's pose comes from whichever of
// its markers are in view, and a cube stands on every configured marker: blue
// on those that took part in the estimate, red on the others, so that hidden
// markers still show where the object's pose puts them. 'd' shows the
// binarised image with the detected squares, 't' asks for a new threshold.
#include "capture_setup.h"
#include "debug_toggle.h"
#include "debug_view.h"
#include "escape_key.h"
#include "frame_rate.h"
#include "frame_start.h"
#include "lit_cube.h"
#include "sample_start.h"
#include "threshold_input.h"

#include <MV/gsub.h>
#include <MV/multi.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>

static char videoConfig[] = "";
static int threshold = 100;
static int frameCount = 0;
static int imageXsize = 0;
static int imageYsize = 0;
static MVParam camera_param;
static MVMultiConfig *multiConfig = nullptr;

static char cparamName[] = "Data/camera_para.dat";
static char configName[] = "Data/multi/marker.dat";
// Specular and ambient colour of the cubes on used and on unused markers.
static const float mat_flash[4] = {0.0f, 0.0f, 1.0f, 1.0f};
static const float mat_flash1[4] = {1.0f, 0.0f, 0.0f, 1.0f};

static void appInit(void);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void appCleanup(void);
static void drawMultiCube(double trans1[3][4], double trans2[3][4], int mode);

int main(int, char **)
{
    return runCaptureLoop(appInit, appKey, appIdle);
}

// Capture, camera, configuration, window with two sub-windows below the main
// area; then the modes that stay for the whole run.
static void appInit(void)
{
    if (setupCaptureAndCamera(videoConfig, cparamName, &imageXsize, &imageYsize, &camera_param) < 0)
        exit(1);
    if ((multiConfig = mvMultiReadConfigFile(configName)) == nullptr) {
        printf("config data load error !!\n");
        exit(1);
    }
    mvgInit(&camera_param, 1.0, 0, 2, 1, 0);
    mvFittingMode = 0;
    mvImageProcMode = 1;
    mvgDrawMode = 1;
    mvgTexmapMode = 1;
}

// 't' and 'd' print the frame rate so far and restart its count.
static void appKey(unsigned char key, int, int)
{
    if (key == 't') {
        printFrameRate(frameCount);
        // A number replaces the threshold, anything else leaves it.
        printf("Enter new threshold value (current = %d): ", threshold);
        readThresholdAnswer(&threshold);
        frameCount = 0;
        return;
    }
    if (key == 'd') {
        printFrameRate(frameCount);
        toggleDebugView();
        frameCount = 0;
        return;
    }
    quitOnEscape(key, frameCount, appCleanup);
}

// Detection comes before the display: the debug view shows its binarised image.
static void appIdle(void)
{
    MVMarkerInfo *marker_info;
    int marker_num;

    unsigned char *frame = nextCaptureFrame();
    if (frame == nullptr) return;
    countFrame(&frameCount);

    if (mvDetectMarkerLite(frame, threshold, &marker_info, &marker_num) < 0) {
        appCleanup();
        exit(1);
    }

    mvgDrawMode2D();
    if (mvDebug == 0) {
        mvgDispImage(frame, 0, 0);
    } else {
        mvgDispImage(frame, 1, 1);
        drawDebugImage(0, 0);
        glColor3f(1.0f, 0.0f, 0.0f);
        glLineWidth(1.0f);
        for (int i = 0; i < marker_num; i++) mvgDrawSquare(marker_info[i].vertex, 0, 0);
        glLineWidth(1.0f);
    }

    double err = mvMultiGetTransMat(marker_info, marker_num, multiConfig);
    if (err < 0.0) {
        mvgSwapBuffers();
        return;
    }
    printf("err = %f\n", err);
    if (err > 100.0) {
        mvgSwapBuffers();
        return;
    }

    mvgDrawMode3D();
    mvgDraw3dCamera(0, 0);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < multiConfig->marker_num; i++) {
        MVMultiMarker *m = &multiConfig->marker[i];
        drawMultiCube(multiConfig->trans, m->trans, m->info_index < 0 ? 1 : 0);
    }
    mvgSwapBuffers();
}

static void appCleanup(void)
{
    closeCapture();
    mvgCleanup();
}

// A cube of side 50 standing on one configured marker, placed by the object
// pose trans1 times the marker's pose on the object trans2: blue for mode 0
// (the marker was used), red otherwise; a wire cube in the debug view. The
// caller clears the depth buffer once for all cubes of the frame.
static void drawMultiCube(double trans1[3][4], double trans2[3][4], int mode)
{
    double gl_para[16];

    mvgDrawMode3D();
    mvgDraw3dCamera(0, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    glMatrixMode(GL_MODELVIEW);
    mvgConvGlpara(trans1, gl_para);
    glLoadMatrixd(gl_para);
    mvgConvGlpara(trans2, gl_para);
    glMultMatrixd(gl_para);

    setupCubeLighting(mode == 0 ? mat_flash : mat_flash1);

    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, 25.0f);
    if (mvDebug == 0) glutSolidCube(50.0);
    else glutWireCube(50.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}
