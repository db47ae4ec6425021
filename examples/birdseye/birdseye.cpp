// birdseye: where the camera is relative to a target marker. The camera's own
// view shows the frame with axis cones on the marker; an outside view shows
// the marker's ground, axes and cube with a model of the camera at its pose.
// Left drag turns the outside viewpoint, right drag moves it nearer or
// farther, the middle button or 'c' swaps the two views, 'o' switches the
// report between position and position with quaternion, 'd' the debug view.
#include "camera_report.h"
#include "capture_setup.h"
#include "debug_toggle.h"
#include "debug_view.h"
#include "frame_start.h"
#include "marker_choice.h"
#include "outside_view.h"
#include "threshold_input.h"

#include <MV/gsub.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>

static char videoConfig[] = "";
static int threshold = 100;
static int imageXsize = 0;
static int imageYsize = 0;
static MVParam camera_param;

static int patternId = 0;
static double patternWidth = 80.0;
static double patternCenter[2] = {0.0, 0.0};

static double viewAzimuth = 0.0;
static double viewElevation = -45.0;
static double viewDistance = 500.0;
static int displayMode = 1;
static int outputMode = 0;
static int dragMode = 0;
static int dragLastX = 0;
static int dragLastY = 0;

static int appInit(void);
static void appKey(unsigned char key, int x, int y);
static void appMouse(int button, int state, int x, int y);
static void appMotion(int x, int y);
static void appIdle(void);
static void appCleanup(void);
static void reportCameraRaw(MVMarkerInfo *marker);
static void reportCameraQuat(MVMarkerInfo *marker);
static void drawViews(double target_trans[3][4]);
static void drawTextBox(const char *text);

int main(int, char **)
{
    if (appInit() < 0) exit(1);
    mvVideoCapStart();
    glutMotionFunc(appMotion);
    mvgMainLoop(appMouse, appKey, appIdle);
    return 0;
}

// Capture and camera, the window with two sub-windows, then the target
// pattern; any failure ends the process.
static int appInit(void)
{
    char cparaname[256] = "Data/camera_para.dat";
    char pattname[256] = "Data/patt.vemo";

    if (setupCaptureAndCamera(videoConfig, cparaname, &imageXsize, &imageYsize, &camera_param) < 0)
        exit(1);
    mvgInit(&camera_param, 1.0, 0, 2, 1, 0);
    if ((patternId = mvLoadPatt(pattname)) < 0) {
        printf("Target pattern load error!!\n");
        exit(1);
    }
    mvDebug = 0;
    return 0;
}

static void appKey(unsigned char key, int, int)
{
    switch (key) {
    case 0x1b:
        appCleanup();
        exit(0);
    case 't':
        printf("Enter new threshold value (default = 100): ");
        readThresholdAnswer(&threshold);
        break;
    case 'd':
        toggleDebugView();
        break;
    case 'o':
        outputMode = (outputMode + 1) % 2;
        break;
    case 'c':
        displayMode = 1 - displayMode;
        break;
    default:
        break;
    }
}

static void appMouse(int button, int state, int x, int y)
{
    if (state == GLUT_UP) {
        dragMode = 0;
        return;
    }
    if (state != GLUT_DOWN) return;
    if (button == GLUT_LEFT_BUTTON) {
        dragMode = 1;
        dragLastX = x;
        dragLastY = y;
    } else if (button == GLUT_MIDDLE_BUTTON) {
        displayMode = 1 - displayMode;
    } else if (button == GLUT_RIGHT_BUTTON) {
        dragMode = 2;
        dragLastX = x;
        dragLastY = y;
    }
}

static void appMotion(int x, int y)
{
    if (dragMode == 1) {
        viewAzimuth += (x - dragLastX) / 2.0;
        viewElevation -= (y - dragLastY) / 2.0;
        if (viewAzimuth < 0.0) viewAzimuth += 360.0;
        if (viewAzimuth > 360.0) viewAzimuth -= 360.0;
        if (viewElevation < -90.0) viewElevation = -90.0;
        if (viewElevation > 0.0) viewElevation = 0.0;
    } else if (dragMode == 2) {
        viewDistance = viewDistance * (1.0 + (y - dragLastY) * 0.01);
        if (viewDistance < 10.0) viewDistance = 10.0;
    }
    dragLastX = x;
    dragLastY = y;
}

// One frame per call: the frame in its view, and while the target is seen
// both 3D views and the report.
static void appIdle(void)
{
    MVMarkerInfo *marker_info;
    int marker_num;

    unsigned char *frame = nextCaptureFrame();
    if (frame == nullptr) return;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mvgDrawMode2D();
    if (displayMode) mvgDispImage(frame, 0, 0);
    else mvgDispImage(frame, 1, 1);

    if (mvDetectMarker(frame, threshold, &marker_info, &marker_num) < 0) {
        appCleanup();
        exit(1);
    }
    if (mvDebug) drawDebugImage(2, 1);

    int k = chooseMarker(marker_info, marker_num, patternId);
    if (k != -1) {
        glDisable(GL_DEPTH_TEST);
        if (outputMode == 0) reportCameraRaw(&marker_info[k]);
        else reportCameraQuat(&marker_info[k]);
    }
    mvgSwapBuffers();
}

static void appCleanup(void)
{
    closeCapture();
    mvgCleanup();
}

static void reportCameraRaw(MVMarkerInfo *marker)
{
    double target_trans[3][4], cam_trans[3][4];
    char string[CAMERA_REPORT_SIZE];

    if (mvGetTransMat(marker, patternCenter, patternWidth, target_trans) < 0) return;
    if (mvUtilMatInv(target_trans, cam_trans) < 0) return;
    const double position[3] = {cam_trans[0][3], cam_trans[1][3], cam_trans[2][3]};
    formatPositionReport(string, sizeof string, position);
    drawViews(target_trans);
    drawTextBox(string);
}

static void reportCameraQuat(MVMarkerInfo *marker)
{
    double target_trans[3][4], cam_trans[3][4];
    double quat[4], position[3];
    char string1[CAMERA_REPORT_SIZE];

    if (mvGetTransMat(marker, patternCenter, patternWidth, target_trans) < 0) return;
    if (mvUtilMatInv(target_trans, cam_trans) < 0) return;
    if (mvUtilMat2QuatPos(cam_trans, quat, position) < 0) return;
    formatQuatReport(string1, sizeof string1, position, quat);
    drawViews(target_trans);
    drawTextBox(string1);
}

// The camera's view where the frame is, the outside view in the other slot.
static void drawViews(double target_trans[3][4])
{
    if (displayMode) {
        drawTargetObject("target", target_trans, 0, 0);
        drawExternalView(viewAzimuth, viewElevation, viewDistance, target_trans, 1, 1);
    } else {
        drawTargetObject("target", target_trans, 1, 1);
        drawExternalView(viewAzimuth, viewElevation, viewDistance, target_trans, 0, 0);
    }
}

// A white box low in the window with the text in dark red, a line feed
// starting the next line.
static void drawTextBox(const char *text)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(-0.95f, -0.2f, 0.0f);

    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_POLYGON);
    glVertex2f(1.5f, 0.1f);
    glVertex2f(1.5f, -0.12f);
    glVertex2f(0.001f, -0.12f);
    glVertex2f(0.001f, 0.1f);
    glEnd();

    glColor3f(0.75f, 0.0f, 0.0f);
    glRasterPos2i(0, 0);
    for (const char *c = text; *c != '\0'; c++) {
        if (*c == '\n') {
            glTranslatef(0.0f, -0.07f, 0.0f);
            glRasterPos2i(0, 0);
        } else {
            glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, *c);
        }
    }
}
