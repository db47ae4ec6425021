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
// Enter stores nothing while the line crosses no image border, nor while it
// crosses one border only (the view then prints "???" at each redraw): the
// line stays current, to be moved back across the picture.
#include "console_lines.h"
#include "lineboard_state.h"

#include <MV/util.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

// The program's state; zero at start (live, position 0, no frame copy).
static LineBoardState board;
static char videoConfig[] = "";

static void appInit(void);
static void appMouse(int button, int state, int x, int y);
static void appKey(unsigned char key, int x, int y);
static void appSpecialKey(int key, int x, int y);
static void appIdle(void);
static void startLine(LineBoardState *lb);
static void turnLine(LineBoardState *lb, double delta);
static void storeAndAdvance(LineBoardState *lb);
static void finishCalibration(LineBoardState *lb);

int main(void)
{
    appInit();
    glutKeyboardFunc(appKey);
    glutSpecialFunc(appSpecialKey);
    glutMouseFunc(appMouse);
    glutIdleFunc(appIdle);
    glutDisplayFunc(appIdle);
    board.status = 0;
    board.line_no = 0;
    board.iter_no = 0;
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
    askFactor("Input center coordinates: X = ", &board.param.dist_factor[0]);
    askFactor("                        : Y = ", &board.param.dist_factor[1]);
    askFactor("Input distotion retio: F = ", &board.param.dist_factor[2]);
    askFactor("Input Size Adjustment factor: S = ", &board.param.dist_factor[3]);

    setupLineGrid(&board.line_num, &board.iter_num, board.line_dir, board.inter_coord);

    if (mvVideoOpen(videoConfig) < 0) exit(1);
    if (mvVideoInqSize(&board.xsize, &board.ysize) < 0) exit(1);
    printf("Image size (x,y) = (%d,%d)\n", board.xsize, board.ysize);

    // GLUT wants its initialisation before the first window; the command
    // line is not the program's to hand over.
    static char progname[] = "lineboard";
    static char *argv[] = {progname, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(board.xsize, board.ysize);
    glutInitWindowPosition(100, 100);
    board.win_id = glutCreateWindow("Camera calibration");

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, (double)board.xsize, 0.0, (double)board.ysize, -1.0, 1.0);
    glViewport(0, 0, board.xsize, board.ysize);
    glMatrixMode(GL_MODELVIEW);
    glPixelZoom(1.0f, -1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glClear(GL_COLOR_BUFFER_BIT);

    board.param.xsize = board.xsize;
    board.param.ysize = board.ysize;

    board.frame_copy = (unsigned char *)malloc((size_t)board.xsize * board.ysize * 4);
    if (board.frame_copy == nullptr) {
        printf("malloc error!!\n");
        exit(1);
    }
}

static void appMouse(int button, int state, int x, int y)
{
    (void)x;
    (void)y;
    if (state != GLUT_DOWN) return;
    if (button == GLUT_RIGHT_BUTTON) {
        if (board.status == 0) mvVideoCapStop();
        mvVideoClose();
        glutDestroyWindow(board.win_id);
        exit(0);
    }
    if (button == GLUT_LEFT_BUTTON && board.status == 0) {
        mvVideoCapStop();
        board.status = 1;
        board.redraw = 1;
        board.line_no = 0;
        startLine(&board);
    }
}

// Line line_no afresh: a horizontal line across the middle row, a vertical
// one down the middle column.
static void startLine(LineBoardState *lb)
{
    if (lb->line_dir[lb->line_no] == 0) {
        lb->theta = 90.0;
        lb->rho = lb->ysize / 2;
    } else {
        lb->theta = 0.0;
        lb->rho = lb->xsize / 2;
    }
}

static void appKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (board.status == 0) return;
    if (key == 13) {
        updateCurrentSegment(&board);
        if (board.cur_seg.y2 == -1.0) return;
        storeAndAdvance(&board);
    } else if (key == 0x1b) {
        board.cur_seg.x1 = board.cur_seg.y1 = board.cur_seg.x2 = board.cur_seg.y2 = -1.0;
        storeAndAdvance(&board);
    }
}

static void storeAndAdvance(LineBoardState *lb)
{
    lb->line_info[lb->iter_no][lb->line_no] = lb->cur_seg;
    lb->line_no++;
    if (lb->line_no < lb->line_num) {
        // The next line of the same kind starts 10 pixels further on, turned
        // as the user left the last one.
        if (lb->line_dir[lb->line_no] == lb->line_dir[lb->line_no - 1]) lb->rho += 10.0;
        else startLine(lb);
        lb->redraw = 1;
        return;
    }
    lb->iter_no++;
    if (lb->iter_no < lb->iter_num) {
        mvVideoCapStart();
        lb->status = 0;
        return;
    }
    finishCalibration(lb);
}

static void finishCalibration(LineBoardState *lb)
{
    MVParam iparam;
    double trans[3][4];
    char name[256];

    mvVideoClose();
    glutDestroyWindow(lb->win_id);
    computeCameraMatrix(lb);
    mvParamDecomp(&lb->param, &iparam, trans);
    mvParamDisp(&iparam);
    printf("Input filename: ");
    fflush(stdout);
    if (scanf("%255s", name) != 1) exit(0);
    // Nothing is said of a file that cannot be written, but the end is a
    // failure all the same.
    exit(mvParamSave(name, 1, &iparam) < 0 ? 1 : 0);
}

static void appSpecialKey(int key, int x, int y)
{
    (void)x;
    (void)y;
    if (board.status == 0) return;
    int vertical = board.line_dir[board.line_no];
    switch (key) {
    case GLUT_KEY_UP:
        if (vertical) turnLine(&board, 0.25);
        else board.rho -= 1.0;
        break;
    case GLUT_KEY_DOWN:
        if (vertical) turnLine(&board, -0.25);
        else board.rho += 1.0;
        break;
    case GLUT_KEY_LEFT:
        if (vertical) board.rho -= 1.0;
        else turnLine(&board, -0.25);
        break;
    case GLUT_KEY_RIGHT:
        if (vertical) board.rho += 1.0;
        else turnLine(&board, 0.25);
        break;
    default:
        return;
    }
    board.redraw = 1;
}

// Turns the line about the middle of its part inside the image.
static void turnLine(LineBoardState *lb, double delta)
{
    updateCurrentSegment(lb);
    double mx = (lb->cur_seg.x1 + lb->cur_seg.x2) / 2.0;
    double my = (lb->cur_seg.y1 + lb->cur_seg.y2) / 2.0;
    lb->theta += delta;
    double t = lb->theta * kPi / 180.0;
    lb->rho = cos(t) * mx + sin(t) * my;
}

static void appIdle(void)
{
    if (board.status == 0) {
        mvVideoCapNext();
        unsigned char *image = mvVideoGetImage();
        if (image == nullptr) {
            mvUtilSleep(2);
            return;
        }
        for (int i = 0, n = board.xsize * board.ysize * 4; i < n; i++)
            board.frame_copy[i] = image[i];
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawImage(&board, board.frame_copy);
        glutSwapBuffers();
        return;
    }
    if (board.redraw == 0) {
        mvUtilSleep(10);
        return;
    }
    board.redraw = 0;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawImage(&board, board.frame_copy);
    drawStoredLines(&board);
    drawCurrentLine(&board);
    glutSwapBuffers();
}
