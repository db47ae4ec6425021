// lineboard: camera calibration from a board of straight lines. The user
// types the lens distortion (as the distortion calibration prints it) and the
// grid, then, for each board position, freezes a frame and lays one line of
// the program over every grid line in turn: the arrow keys move and turn it,
// Enter stores it, Escape skips it. The line is kept in ideal (distortion-free)
// coordinates and drawn through the typed distortion, so it bends like the
// lines of the picture. The crossings of the stored lines of all positions,
// with their board coordinates, give the camera matrix; its intrinsic part is
// written to a camera parameter file.
//
// Keys act on the line as it stands, not as it was last drawn: keys typed
// faster than the window redraws are neither lost nor applied to an old line.
// Enter while the line crosses no image border stores nothing; the line stays
// current, to be moved back into the picture.
#include "console_lines.h"
#include "lineboard_state.h"

#include <MV/util.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int status = 0;
int redraw = 0;
int xsize, ysize;
unsigned char *frame_copy = nullptr;
MVParam param;
int line_num;
int iter_num;
int line_dir[MV_LINE_MAX];
int line_no;
int iter_no = 0;
double theta;
double rho;
MVLineRecord cur_seg;
MVLineRecord line_info[MV_LINE_MAX_ITER][MV_LINE_MAX];
double inter_coord[MV_LINE_MAX_ITER][MV_LINE_MAX][MV_LINE_MAX][3];

static int win_id;
static char videoConfig[] = "";

static void appInit(void);
static void appMouse(int button, int state, int x, int y);
static void appKey(unsigned char key, int x, int y);
static void appSpecialKey(int key, int x, int y);
static void appIdle(void);
static void startLine(void);
static void turnLine(double delta);
static void storeAndAdvance(void);
static void finishCalibration(void);

int main(void)
{
    appInit();
    glutKeyboardFunc(appKey);
    glutSpecialFunc(appSpecialKey);
    glutMouseFunc(appMouse);
    glutIdleFunc(appIdle);
    glutDisplayFunc(appIdle);
    status = 0;
    line_no = 0;
    iter_no = 0;
    mvVideoCapStart();
    glutMainLoop();
    return 0;
}

// A number without a default; end of input ends the program.
static void askFactor(const char *prompt, double *value)
{
    printf("%s", prompt);
    fflush(stdout);
    if (scanf("%lf", value) == EOF) exit(0);
    discardInputLine();
}

static void appInit(void)
{
    askFactor("Input center coordinates: X = ", &param.dist_factor[0]);
    askFactor("                        : Y = ", &param.dist_factor[1]);
    askFactor("Input distotion retio: F = ", &param.dist_factor[2]);
    askFactor("Input Size Adjustment factor: S = ", &param.dist_factor[3]);

    setupLineGrid(&line_num, &iter_num, line_dir, inter_coord);

    if (mvVideoOpen(videoConfig) < 0) exit(0);
    if (mvVideoInqSize(&xsize, &ysize) < 0) exit(0);
    printf("Image size (x,y) = (%d,%d)\n", xsize, ysize);

    // GLUT wants its initialisation before the first window; the command
    // line is not the program's to hand over.
    static char progname[] = "lineboard";
    static char *argv[] = {progname, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(xsize, ysize);
    glutInitWindowPosition(100, 100);
    win_id = glutCreateWindow("Camera calibration");

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, (double)xsize, 0.0, (double)ysize, -1.0, 1.0);
    glViewport(0, 0, xsize, ysize);
    glMatrixMode(GL_MODELVIEW);
    glPixelZoom(1.0f, -1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);

    param.xsize = xsize;
    param.ysize = ysize;

    frame_copy = (unsigned char *)malloc((size_t)xsize * ysize * 4);
    if (frame_copy == nullptr) {
        printf("malloc error!!\n");
        exit(0);
    }
}

static void appMouse(int button, int state, int x, int y)
{
    (void)x;
    (void)y;
    if (state != GLUT_DOWN) return;
    if (button == GLUT_RIGHT_BUTTON) {
        if (status == 0) mvVideoCapStop();
        mvVideoClose();
        glutDestroyWindow(win_id);
        exit(0);
    }
    if (button == GLUT_LEFT_BUTTON && status == 0) {
        mvVideoCapStop();
        status = 1;
        redraw = 1;
        line_no = 0;
        startLine();
    }
}

// Line line_no afresh: a horizontal line across the middle row, a vertical
// one down the middle column.
static void startLine(void)
{
    if (line_dir[line_no] == 0) {
        theta = 90.0;
        rho = ysize / 2;
    } else {
        theta = 0.0;
        rho = xsize / 2;
    }
}

static void appKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (status == 0) return;
    if (key == 13) {
        updateCurrentSegment();
        if (cur_seg.y2 == -1.0) return;
        storeAndAdvance();
    } else if (key == 0x1b) {
        cur_seg.x1 = cur_seg.y1 = cur_seg.x2 = cur_seg.y2 = -1.0;
        storeAndAdvance();
    }
}

static void storeAndAdvance(void)
{
    line_info[iter_no][line_no] = cur_seg;
    line_no++;
    if (line_no < line_num) {
        // The next line of the same kind starts 10 pixels further on, turned
        // as the user left the last one.
        if (line_dir[line_no] == line_dir[line_no - 1]) rho += 10.0;
        else startLine();
        redraw = 1;
        return;
    }
    iter_no++;
    if (iter_no < iter_num) {
        mvVideoCapStart();
        status = 0;
        return;
    }
    finishCalibration();
}

static void finishCalibration(void)
{
    MVParam iparam;
    double trans[3][4];
    char name[256];

    mvVideoClose();
    glutDestroyWindow(win_id);
    computeCameraMatrix();
    mvParamDecomp(&param, &iparam, trans);
    mvParamDisp(&iparam);
    printf("Input filename: ");
    fflush(stdout);
    if (scanf("%255s", name) != 1) exit(0);
    mvParamSave(name, 1, &iparam);
    exit(0);
}

static void appSpecialKey(int key, int x, int y)
{
    (void)x;
    (void)y;
    if (status == 0) return;
    int vertical = line_dir[line_no];
    switch (key) {
    case GLUT_KEY_UP:
        if (vertical) turnLine(0.25);
        else rho -= 1.0;
        break;
    case GLUT_KEY_DOWN:
        if (vertical) turnLine(-0.25);
        else rho += 1.0;
        break;
    case GLUT_KEY_LEFT:
        if (vertical) rho -= 1.0;
        else turnLine(-0.25);
        break;
    case GLUT_KEY_RIGHT:
        if (vertical) rho += 1.0;
        else turnLine(0.25);
        break;
    default:
        return;
    }
    redraw = 1;
}

// Turns the line about the middle of its part inside the image.
static void turnLine(double delta)
{
    updateCurrentSegment();
    double mx = (cur_seg.x1 + cur_seg.x2) / 2.0;
    double my = (cur_seg.y1 + cur_seg.y2) / 2.0;
    theta += delta;
    double t = theta * kPi / 180.0;
    rho = cos(t) * mx + sin(t) * my;
}

static void appIdle(void)
{
    if (status == 0) {
        mvVideoCapNext();
        unsigned char *image = mvVideoGetImage();
        if (image == nullptr) {
            mvUtilSleep(2);
            return;
        }
        for (int i = 0, n = xsize * ysize * 4; i < n; i++) frame_copy[i] = image[i];
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawImage(frame_copy);
        glutSwapBuffers();
        return;
    }
    if (redraw == 0) {
        mvUtilSleep(10);
        return;
    }
    redraw = 0;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawImage(frame_copy);
    drawStoredLines();
    drawCurrentLine();
    glutSwapBuffers();
}
