// The GLUT window: layout of the main area and the sub-window grid, the main
// loop with its one-shot first display, 2D/3D drawing modes and the stencil
// rows of the head-mounted-display layout.
#include "gsub_internal.h"

#include <MV/util.h>

#include <GL/freeglut.h>

extern "C" {

// Derives the window layout from the camera image size, the zoom and the requested grid, and keeps
// it in globals that the drawing calls read. mvgInit must run first: it fixes the sizes and the
// camera projection, then lets mvgInitWindow create the GL context and textures. mvgMainLoop
// stores the callbacks, and the first display installs them after preparing the buffers. From then
// on the mode calls choose viewport, projection and stencil for what is drawn next.
int mvgHmdMode;
double mvgZoom;
int mvgImageWidth, mvgImageHeight;
int mvgMainWidth, mvgMainHeight;
int mvgSubWidth, mvgSubHeight;
int mvgSubColumns, mvgSubRows;
int mvgWindowWidth, mvgWindowHeight;
int mvgWindowId;
MVParam mvgCameraParam;
double mvgCameraProjection[16];
double mvgLeftProjection[16], mvgRightProjection[16];
int mvgHmdParamLoaded;

MVgMouseFunc mvgMouseFunc;
MVgKeyFunc mvgKeyFunc;
MVgMainFunc mvgMainFunc;

GLuint mvgTexture[4];
int mvgTexWidth = 1, mvgTexWidth2 = 1, mvgTexHeight = 1;
int mvgHalfTexWidth = 1, mvgHalfTexHeight = 1;
}

namespace {

const double kNear = 50.0;
const double kFar = 5000.0;
const int kHmdWidth = 640;
const int kHmdHeight = 480;
const int kMaxSubWindows = 8;

// GLUT needs its initialisation before the first window; programs never
// call it themselves, so the library does, once per process.
void initGlutOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    // glutInit takes a writable argument vector, so the name is a char array rather than a
    // literal, and the list ends in a null like that of main.
    static char name[] = "MVgsub32";
    static char *argv[] = {name, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
}

int powerOfTwoAtLeast(int target)
{
    // Doubles from 1, so 640 gives 1024, 480 gives 512, an exact power is kept, and 0 gives 1.
    int n = 1;
    while (n < target) n *= 2;
    return n;
}

} // namespace

extern "C" {

MV_API void mvgInit(const MVParam *param, double zoom, int fullFlag, int xwin, int ywin,
                    int hmdFlag)
{
    mvgHmdMode = hmdFlag;
    mvgZoom = zoom;
    mvgImageWidth = param->xsize;
    mvgImageHeight = param->ysize;
    if (mvgHmdMode) {
        mvgMainWidth = kHmdWidth;
        mvgMainHeight = kHmdHeight;
    } else {
        mvgMainWidth = (int)(param->xsize * zoom);
        mvgMainHeight = (int)(param->ysize * zoom);
    }
    mvgSubWidth = (int)(param->xsize * zoom / 2.0);
    mvgSubHeight = (int)(param->ysize * zoom / 2.0);

    // Caps the grid at eight cells by giving up rows first: 3 by 4 becomes 3 by 2, and 10 by 1
    // becomes 8 by 1.
    if (xwin * ywin > kMaxSubWindows) {
        if (xwin > kMaxSubWindows) xwin = kMaxSubWindows;
        ywin = kMaxSubWindows / xwin;
    }
    mvgSubColumns = xwin;
    mvgSubRows = ywin;

    // The sub-windows lie below the main area. A 640 by 480 image at zoom 1 with a 3 by 1 grid
    // gives 320 by 240 cells and a window of 960 by 720.
    mvgWindowWidth = mvgSubWidth * mvgSubColumns;
    if (mvgWindowWidth < mvgMainWidth) mvgWindowWidth = mvgMainWidth;
    mvgWindowHeight = mvgMainHeight + mvgSubHeight * mvgSubRows;

    // Keep a copy whose image y axis points up, as OpenGL's does.
    mvgCameraParam = *param;
    // Replaces y by (ysize - 1) - y after the division by the third row: with ysize 480, image row
    // 0 becomes 479. Row 2 must still be unchanged here, as it supplies the divisor.
    for (int j = 0; j < 4; j++) {
        mvgCameraParam.mat[1][j] =
            (mvgCameraParam.ysize - 1) * mvgCameraParam.mat[2][j] - mvgCameraParam.mat[1][j];
    }
    mvgConvGLcpara(&mvgCameraParam, kNear, kFar, mvgCameraProjection);

    mvgInitWindow(fullFlag);
}

void mvgInitWindow(int fullFlag)
{
    initGlutOnce();
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(mvgWindowWidth, mvgWindowHeight);
    mvgWindowId = glutCreateWindow("");

    // The screen size replaces the computed one. Drawing positions are measured down from
    // mvgWindowHeight, so the main area stays at the top and spare rows fall at the bottom.
    if (fullFlag) {
        glutFullScreen();
        mvgWindowWidth = glutGet(GLUT_SCREEN_WIDTH);
        mvgWindowHeight = glutGet(GLUT_SCREEN_HEIGHT);
    }

    // Creating a window forgets earlier callbacks, so mvgInqSetting reports nulls until
    // mvgMainLoop has stored new ones.
    mvgMouseFunc = nullptr;
    mvgKeyFunc = nullptr;
    mvgMainFunc = nullptr;

    glGenTextures(4, mvgTexture);
    // Needs the context made by glutCreateWindow. GL_NEAREST for minification matters: the default
    // filter expects mipmaps, and a texture without them would count as incomplete.
    for (int i = 0; i < 3; i++) {
        glBindTexture(GL_TEXTURE_2D, mvgTexture[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // An image wider than kSplitColumn is divided into two textures side by side, the second sized
    // for the remaining columns; otherwise mvgTexWidth2 is left alone.
    if (mvgImageWidth <= kSplitColumn) {
        mvgTexWidth = powerOfTwoAtLeast(mvgImageWidth);
    } else {
        mvgTexWidth = kSplitColumn;
        mvgTexWidth2 = powerOfTwoAtLeast(mvgImageWidth - kSplitColumn);
    }
    mvgTexHeight = powerOfTwoAtLeast(mvgImageHeight);
    mvgHalfTexWidth = powerOfTwoAtLeast(mvgImageWidth / 2);
    mvgHalfTexHeight = powerOfTwoAtLeast(mvgImageHeight / 2);
}

MV_API void mvgInqSetting(int *hmdFlag, int *xwin, int *ywin, MVgMouseFunc *mouseFunc,
                          MVgKeyFunc *keyFunc, MVgMainFunc *mainFunc)
{
    *hmdFlag = mvgHmdMode;
    *xwin = mvgSubColumns;
    *ywin = mvgSubRows;
    *mouseFunc = mvgMouseFunc;
    *keyFunc = mvgKeyFunc;
    *mainFunc = mvgMainFunc;
}

MV_API void mvgMainLoop(MVgMouseFunc mouseFunc, MVgKeyFunc keyFunc, MVgMainFunc mainFunc)
{
    mvgMouseFunc = mouseFunc;
    mvgKeyFunc = keyFunc;
    mvgMainFunc = mainFunc;
    glutDisplayFunc(mvgStartupDisplay);
    glutMainLoop();
}

void mvgStartupDisplay(void)
{
    mvUtilSleep(500);
    // Must precede mvgSetupStencil, whose lines are given in window pixels.
    mvgDrawMode2D();
    if (mvgHmdMode) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        mvgSetupStencil();
        glutSwapBuffers();
    }
    // Cleared and swapped twice so that both buffers of the double-buffered window start black,
    // which also wipes the colour left by the stencil lines.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();

    glutKeyboardFunc(mvgKeyFunc);
    glutMouseFunc(mvgMouseFunc);
    // Replaces this function as the display callback, so it runs once. The same function serves as
    // idle callback and therefore keeps being called without redraw events.
    glutDisplayFunc(mvgMainFunc);
    glutIdleFunc(mvgMainFunc);
}

MV_API void mvgCleanup(void) {}

MV_API void mvgSwapBuffers(void)
{
    glutSwapBuffers();
}

MV_API void mvgDrawMode2D(void)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with the origin at the bottom left. The projection matrix stays
    // current on return.
    glOrtho(0.0, mvgWindowWidth, 0.0, mvgWindowHeight, -1.0, 1.0);
    glViewport(0, 0, mvgWindowWidth, mvgWindowHeight);
    mvgSetStencil(0);
}

MV_API void mvgDrawMode3D(void)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

MV_API void mvgDraw3dCamera(int xwin, int ywin)
{
    // Cell (0, 0) means the main area, and sub-windows count from 1. In a 640 by 720 window with a
    // 480-row main area and 320 by 240 cells, cell (2, 1) starts at x 320, y 0.
    if (xwin == 0 && ywin == 0) {
        int w = (int)(mvgImageWidth * mvgZoom);
        int h = (int)(mvgImageHeight * mvgZoom);
        glViewport(0, mvgWindowHeight - h, w, h);
    } else {
        glViewport((xwin - 1) * mvgSubWidth, mvgWindowHeight - mvgMainHeight - ywin * mvgSubHeight,
                   mvgSubWidth, mvgSubHeight);
    }
    mvgSetStencil(0);
    // Leaves the projection matrix current; callers select GL_MODELVIEW again before loading
    // object poses.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(mvgCameraProjection);
}

// Writes `value` into every second row of the main area, from row `first`
// (counted from its bottom) on. Each line runs through the centres of one
// pixel row, so that exactly that row is written.
static void writeStencilRows(int value, int first)
{
    const int base = mvgWindowHeight - mvgMainHeight;
    // With GL_ALWAYS and GL_REPLACE in all three places, each covered pixel takes the value
    // whatever the depth test says.
    glStencilFunc(GL_ALWAYS, value, value);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glBegin(GL_LINES);
    for (int k = first; k < mvgMainHeight; k += 2) {
        glVertex2f(0.0f, (float)(base + k) + 0.5f);
        glVertex2f((float)mvgWindowWidth, (float)(base + k) + 0.5f);
    }
    glEnd();
}

void mvgSetupStencil(void)
{
    glEnable(GL_STENCIL_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glLineWidth(1.0f);
    writeStencilRows(1, 0); // left eye
    writeStencilRows(2, 1); // right eye
    // Leaves the stencil contents protected, so that later drawing tests against the eye rows
    // without altering them.
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_STENCIL_TEST);
}

void mvgSetStencil(int value)
{
    if (value) {
        glEnable(GL_STENCIL_TEST);
        // The value is also the mask, so only that eye's bit is compared: 1 passes on even rows of
        // the main area, 2 on odd ones.
        glStencilFunc(GL_EQUAL, value, value);
    } else {
        glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0);
    }
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

MV_API void mvgDraw2dLeft(void)
{
    // Call after mvgDrawMode2D, which switches the stencil test off again.
    if (mvgHmdMode) mvgSetStencil(1);
}

MV_API void mvgDraw2dRight(void)
{
    if (mvgHmdMode) mvgSetStencil(2);
}

static void draw3dEye(int stencil, const double *projection)
{
    // Without the layout or the loaded parameters nothing is changed, so the previous viewport and
    // projection stay in force.
    if (!mvgHmdMode || !mvgHmdParamLoaded) return;
    glViewport(0, mvgWindowHeight - kHmdHeight, kHmdWidth, kHmdHeight);
    mvgSetStencil(stencil);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
}

MV_API void mvgDraw3dLeft(void)
{
    draw3dEye(1, mvgLeftProjection);
}

MV_API void mvgDraw3dRight(void)
{
    draw3dEye(2, mvgRightProjection);
}

MV_API void mvgLoadHMDparam(const MVParam *lparam, const MVParam *rparam)
{
    mvgConvGLcpara(lparam, kNear, kFar, mvgLeftProjection);
    mvgConvGLcpara(rparam, kNear, kFar, mvgRightProjection);
    mvgHmdParamLoaded = 1;
}
}
