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
#include "console_input.h"

#include <MV/param.h>
#include <MV/util.h>
#include <MV/video.h>

#include <GL/gl.h>
#include <GL/glut.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define MV_LINE_MAX 26
#define MV_LINE_MAX_ITER 10

// One stored line: the part of it inside the image, ideal pixel coordinates.
// x1 = -1.0 marks a skipped line.
typedef struct {
    double x1, y1;
    double x2, y2;
} MVLineRecord;

static const double kPi = 3.141592;
static const double kUnset = -10000.0;

static int status = 0;
static int redraw = 0;
static int xsize, ysize;
static int win_id;
static unsigned char *frame_copy = nullptr;
static MVParam param;
static int line_num;
static int iter_num;
static int line_dir[MV_LINE_MAX];
static int line_no;
static int iter_no = 0;
static double theta;
static double rho;
static MVLineRecord cur_seg;
static MVLineRecord line_info[MV_LINE_MAX_ITER][MV_LINE_MAX];
static double inter_coord[MV_LINE_MAX_ITER][MV_LINE_MAX][MV_LINE_MAX][3];

static char videoConfig[] = "";

static void appInit(void);
static void setupLineGrid(int *line_num, int *iter_num, int line_dir[],
                          double inter_coord[][MV_LINE_MAX][MV_LINE_MAX][3]);
static void appMouse(int button, int state, int x, int y);
static void appKey(unsigned char key, int x, int y);
static void appSpecialKey(int key, int x, int y);
static void appIdle(void);
static void drawImage(const unsigned char *image);
static void drawStoredLines(void);
static void drawCurrentLine(void);
static void drawLineSegment(double x1, double x2, double y1, double y2);
static void computeCameraMatrix(void);
static void intersectLines(const MVLineRecord *line_a, const MVLineRecord *line_b, double point[2]);
static int updateCurrentSegment(void);
static int secondEnd(int xb_in, double xb, int yl_in, double yl, int yr_in, double yr);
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

// Prompts with a default: an empty or unreadable line keeps it; end of input
// ends the program.
static void readAnswer(char buf[256])
{
    fflush(stdout);
    if (readConsoleLine(buf, 256) == 0) exit(0);
}

static void askCount(const char *prompt_format, int *value)
{
    char buf[256];
    printf(prompt_format, *value);
    readAnswer(buf);
    sscanf(buf, "%d", value);
}

static void askDistance(const char *prompt_format, double *value)
{
    char buf[256];
    printf(prompt_format, *value);
    readAnswer(buf);
    sscanf(buf, "%lf", value);
}

static void setupLineGrid(int *line_num, int *iter_num, int line_dir[],
                          double inter_coord[][MV_LINE_MAX][MV_LINE_MAX][3])
{
    int hno = 7, vno = 9;
    double dist1 = 40.0, dist2 = 100.0;

    *iter_num = 5;
    askCount("Number of horizontal lines (%d): ", &hno);
    askCount("Number of vertical lines (%d): ", &vno);
    // Counts below one would index outside the tables.
    if (hno < 1 || vno < 1) {
        printf("too few lines!!\n");
        exit(0);
    }
    if ((long long)hno + vno > MV_LINE_MAX) {
        printf("too many lines!!\n");
        exit(0);
    }
    askCount("Number of iteration (%d): ", iter_num);
    if (*iter_num < 1) {
        printf("too few iteration!!\n");
        exit(0);
    }
    if (*iter_num > MV_LINE_MAX_ITER) {
        printf("too many iteration!!\n");
        exit(0);
    }
    askDistance("Distance among lines (%f): ", &dist1);
    askDistance("Distance to move (%f): ", &dist2);

    *line_num = hno + vno;
    for (int i = 0; i < hno; i++) line_dir[i] = 0;
    for (int i = 0; i < vno; i++) line_dir[hno + i] = 1;

    for (int i = 0; i < MV_LINE_MAX_ITER; i++)
        for (int j = 0; j < MV_LINE_MAX; j++)
            for (int k = 0; k < MV_LINE_MAX; k++)
                for (int m = 0; m < 3; m++) inter_coord[i][j][k][m] = kUnset;
    // Vertical line v lies at board X = v * dist1, horizontal line h at
    // Y = h * dist1, position i at Z = i * dist2.
    for (int i = 0; i < *iter_num; i++) {
        for (int h = 0; h < hno; h++) {
            for (int v = 0; v < vno; v++) {
                inter_coord[i][h][hno + v][0] = v * dist1;
                inter_coord[i][h][hno + v][1] = h * dist1;
                inter_coord[i][h][hno + v][2] = i * dist2;
            }
        }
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

// The first frame row at the top of the window.
static void drawImage(const unsigned char *image)
{
    glPixelZoom(1.0f, -1.0f);
    glRasterPos2i(0, (int)(ysize - 0.5));
    glDrawPixels(xsize, ysize, GL_BGRA, GL_UNSIGNED_BYTE, image);
}

static void drawStoredLines(void)
{
    glColor3f(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < line_no; i++) {
        const MVLineRecord *l = &line_info[iter_no][i];
        if (l->x1 == -1.0) continue;
        drawLineSegment(l->x1, l->x2, l->y1, l->y2);
    }
}

static void drawCurrentLine(void)
{
    if (updateCurrentSegment() == 1) printf("???\n");
    glColor3f(1.0f, 1.0f, 1.0f);
    if (cur_seg.y2 != -1.0) drawLineSegment(cur_seg.x1, cur_seg.x2, cur_seg.y1, cur_seg.y2);
}

// Sets cur_seg to the part of the current line inside the pixel rectangle
// 0..xsize-1, 0..ysize-1: its first end on the first border, in the order top,
// left, bottom, that the line crosses inside the rectangle. Returns 0 with both ends found, 1 when only one
// border crossing lies inside (y2 is then -1.0 and the first end new), 2 when
// none does (y2 -1.0, the other fields as they were).
static int updateCurrentSegment(void)
{
    double t = theta * kPi / 180.0;
    double s = sin(t), c = cos(t);
    double xt = -1.0, xb = -1.0, yl = -1.0, yr = -1.0;
    if (c != 0.0) {
        xt = rho / c;
        xb = (rho - (ysize - 1) * s) / c;
    }
    if (s != 0.0) {
        yl = rho / s;
        yr = (rho - (xsize - 1) * c) / s;
    }
    int xt_in = xt >= 0.0 && xt <= xsize - 1;
    int xb_in = xb >= 0.0 && xb <= xsize - 1;
    int yl_in = yl >= 0.0 && yl <= ysize - 1;
    int yr_in = yr >= 0.0 && yr <= ysize - 1;

    cur_seg.y2 = -1.0;
    if (xt_in) {
        cur_seg.x1 = xt;
        cur_seg.y1 = 0.0;
        return secondEnd(xb_in, xb, yl_in, yl, yr_in, yr);
    }
    if (yl_in) {
        cur_seg.x1 = 0.0;
        cur_seg.y1 = yl;
        return secondEnd(xb_in, xb, 0, yl, yr_in, yr);
    }
    if (xb_in) {
        cur_seg.x1 = xb;
        cur_seg.y1 = ysize - 1;
        return secondEnd(0, xb, 0, yl, yr_in, yr);
    }
    return 2;
}

// The second end of cur_seg: the first crossing, in the order bottom, left,
// right, that is inside and allowed. Returns 0, or 1 when there is none.
static int secondEnd(int xb_in, double xb, int yl_in, double yl, int yr_in, double yr)
{
    if (xb_in) {
        cur_seg.x2 = xb;
        cur_seg.y2 = ysize - 1;
    } else if (yl_in) {
        cur_seg.x2 = 0.0;
        cur_seg.y2 = yl;
    } else if (yr_in) {
        cur_seg.x2 = xsize - 1;
        cur_seg.y2 = yr;
    } else {
        return 1;
    }
    return 0;
}

// The whole line through two ideal points, across the window and 20 pixels
// beyond each edge, bent through the lens distortion.
static void drawLineSegment(double x1, double x2, double y1, double y2)
{
    double a = y2 - y1, b = x1 - x2, c = y1 * x2 - x1 * y2;
    double ox, oy;

    glLineWidth(1.0f);
    glBegin(GL_LINE_STRIP);
    if (b * b <= a * a) {
        for (int y = -20; y <= ysize + 20; y += 10) {
            double x = -(b * y + c) / a;
            mvParamIdeal2Observ(param.dist_factor, x, (double)y, &ox, &oy);
            glVertex2f((float)ox, (float)(ysize - 1 - oy));
        }
    } else {
        for (int x = -20; x <= xsize + 20; x += 10) {
            double y = -(a * x + c) / b;
            mvParamIdeal2Observ(param.dist_factor, (double)x, y, &ox, &oy);
            glVertex2f((float)ox, (float)(ysize - 1 - oy));
        }
    }
    glEnd();
}

static void computeCameraMatrix(void)
{
    int num = 0;
    for (int i = 0; i < iter_num; i++)
        for (int j = 0; j < line_num; j++)
            for (int k = 0; k < line_num; k++)
                if (inter_coord[i][j][k][0] != kUnset) num++;

    double(*world)[3] = (double(*)[3])malloc(sizeof(double[3]) * num);
    double(*screen)[2] = (double(*)[2])malloc(sizeof(double[2]) * num);
    if (world == nullptr || screen == nullptr) {
        printf("malloc error!!\n");
        exit(0);
    }

    int point_num = 0;
    for (int i = 0; i < iter_num; i++) {
        for (int j = 0; j < line_num; j++) {
            if (line_info[i][j].x1 == -1.0) continue;
            for (int k = 0; k < line_num; k++) {
                if (line_info[i][k].x1 == -1.0) continue;
                if (inter_coord[i][j][k][0] == kUnset) continue;
                for (int m = 0; m < 3; m++) world[point_num][m] = inter_coord[i][j][k][m];
                intersectLines(&line_info[i][j], &line_info[i][k], screen[point_num]);
                point_num++;
            }
        }
    }
    printf("point_num = %d\n", point_num);
    if (mvParamGet(world, screen, point_num, param.mat) < 0) {
        printf("ddd error!!\n");
        exit(0);
    }
    free(world);
    free(screen);
}

static void intersectLines(const MVLineRecord *line_a, const MVLineRecord *line_b, double point[2])
{
    double aa = line_a->y1 - line_a->y2, ba = line_a->x2 - line_a->x1;
    double ca = aa * line_a->x1 + ba * line_a->y1;
    double ab = line_b->y1 - line_b->y2, bb = line_b->x2 - line_b->x1;
    double cb = ab * line_b->x1 + bb * line_b->y1;
    double det = aa * bb - ba * ab;
    if (det == 0.0) {
        printf("???\n");
        exit(0);
    }
    point[0] = (ca * bb - ba * cb) / det;
    point[1] = (aa * cb - ca * ab) / det;
}
