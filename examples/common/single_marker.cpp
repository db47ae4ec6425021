/*
 * Runs a single-marker sample on globals shared with the sample's callbacks. Start-up fills the
 * image size, camera parameter and pattern slot; capture then starts and the main loop takes over,
 * where an idle callback can get a marker from nextFrameMarker and pass its pose to drawCubeOn.
 * The frame rate rests on frameCount and the library timer together: the timer restarts at the
 * first counted frame, so setting frameCount to zero begins a new measurement.
 */
#include "single_marker.h"

#include <MV/gsub.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>

char videoConfig[] = "";
int threshold = 100;
int frameCount = 0;
int imageXsize = 0;
int imageYsize = 0;
MVParam camera_param;
int patternId = 0;

static char cparamName[] = "Data/camera_para.dat";
static char pattName[] = "Data/patt.vemo";

void appInit(void)
{
    MVParam wparam;

    if (mvVideoOpen(videoConfig) < 0) exit(0);
    if (mvVideoInqSize(&imageXsize, &imageYsize) < 0) exit(0);
    printf("Image size (x,y) = (%d,%d)\n", imageXsize, imageYsize);

    if (mvParamLoad(cparamName, 1, &wparam) < 0) {
        printf("Camera parameter load error !!\n");
        exit(0);
    }
    // The loaded parameter is scaled to the size the capture reported, so the size query has to
    // come first; camera_param then serves both detection and the window.
    mvParamChangeSize(&wparam, imageXsize, imageYsize, &camera_param);
    mvInitCparam(&camera_param);
    printf("*** Camera Parameter ***\n");
    mvParamDisp(&camera_param);

    if ((patternId = mvLoadPatt(pattName)) < 0) {
        printf("pattern load error !!\n");
        exit(0);
    }

    mvgInit(&camera_param, 1.0, 0, 0, 0, 0);
}

void appCleanup(void)
{
    mvVideoCapStop();
    mvVideoClose();
    mvgCleanup();
}

int chooseMarker(const MVMarkerInfo *marker_info, int marker_num, int patt_id)
{
    int k = -1;
    for (int j = 0; j < marker_num; j++) {
        if (marker_info[j].id != patt_id) continue;
        // The k == -1 test short-circuits, so marker_info[-1] is not read. Matching confidences
        // 0.6, 0.9, 0.9 at indices 0 to 2 give 1.
        if (k == -1 || marker_info[k].cf < marker_info[j].cf) k = j;
    }
    return k;
}

// Null has two meanings, told apart by *had_frame: with 0 nothing was drawn, with 1 the background
// was drawn but the pattern was not found. Buffers are not swapped here, so the caller does that
// after its own drawing. A marker returned points into the detector's array and is not a copy.
MVMarkerInfo *nextFrameMarker(int *had_frame)
{
    MVMarkerInfo *marker_info;
    int marker_num;
    unsigned char *frame;

    mvVideoCapNext();
    *had_frame = 0;
    if ((frame = mvVideoGetImage()) == nullptr) {
        mvUtilSleep(2);
        return nullptr;
    }
    *had_frame = 1;
    if (frameCount == 0) mvUtilTimerReset();
    frameCount++;

    mvgDrawMode2D();
    mvgDispImage(frame, 0, 0);

    if (mvDetectMarker(frame, threshold, &marker_info, &marker_num) < 0) {
        appCleanup();
        exit(0);
    }
    int k = chooseMarker(marker_info, marker_num, patternId);
    return k == -1 ? nullptr : &marker_info[k];
}

void escapeKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    // The main loop does not return, so the process ends from within the callback, after the rate
    // is printed and the capture closed.
    if (key == 0x1b) {
        printFrameRate();
        appCleanup();
        exit(0);
    }
}

int runSample(void (*keyFunc)(unsigned char, int, int), void (*idleFunc)(void))
{
    appInit();
    mvVideoCapStart();
    mvgMainLoop(nullptr, keyFunc, idleFunc);
    return 0;
}

void printFrameRate(void)
{
    // For example, 60 frames in 2 seconds print 30.000000.
    printf("*** %f (frame/sec)\n", (double)frameCount / mvUtilTimer());
}

void drawCubeOn(double trans[3][4])
{
    double gl_para[16];
    GLfloat light_position[] = {100.0f, -200.0f, 200.0f, 0.0f};
    GLfloat ambi[] = {0.1f, 0.1f, 0.1f, 0.1f};
    GLfloat lightZeroColor[] = {0.9f, 0.9f, 0.9f, 0.1f};
    GLfloat mat_flash[] = {0.0f, 0.0f, 1.0f, 1.0f};
    GLfloat mat_flash_shiny[] = {50.0f};
    GLfloat mat_ambient[] = {0.0f, 0.0f, 1.0f, 1.0f};

    mvgDrawMode3D();
    mvgDraw3dCamera(0, 0);
    glClearDepth(1.0);
    // The depth buffer is cleared on each call, so a second cube drawn in the same frame would not
    // be hidden by the first.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    mvgConvGlpara(trans, gl_para);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(gl_para);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // OpenGL transforms the position by the current model-view matrix, so this must follow
    // glLoadMatrixd for the light to stay fixed relative to the marker. The last component is 0,
    // which makes it a direction and not a point.
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambi);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightZeroColor);
    glMaterialfv(GL_FRONT, GL_SPECULAR, mat_flash);
    glMaterialfv(GL_FRONT, GL_SHININESS, mat_flash_shiny);
    glMaterialfv(GL_FRONT, GL_AMBIENT, mat_ambient);

    glMatrixMode(GL_MODELVIEW);
    // The cube is centred on the origin; raising it by 25 puts its base on the marker plane.
    glTranslatef(0.0f, 0.0f, 25.0f);
    glutSolidCube(50.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}
