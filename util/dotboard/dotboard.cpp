// dotboard: calibrates a camera from views of a printed board of 6 x 4 dark
// dots. The user grabs up to 20 frames, encloses every dot with a rubber band,
// and starts the fit: the lens distortion first (checked view by view against
// the grid lines it predicts), then the camera matrix, which is written to the
// camera parameter file named on the console.
#include "calib_session.h"
#include "calib_window.h"
#include "calibration.h"
#include "console_input.h"

#include <MV/param.h>
#include <MV/util.h>
#include <MV/video.h>

#include <GL/glut.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The views, the marking state and the distortion factors (threshold 200).
static CalibSession session;
static double camera_mat[3][4];
static int win_id;

static void appInit(int argc, char **argv);
static void appMouse(int button, int state, int x, int y);
static void appMotion(int x, int y);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);
static void saveCameraParam(void);

int main(int argc, char **argv)
{
    // The console is the program's dialogue: each line shows when it is
    // printed, also when the output goes to a file or a pipe.
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    appInit(argc, argv);
    glutKeyboardFunc(appKey);
    glutMouseFunc(appMouse);
    glutMotionFunc(appMotion);
    glutIdleFunc(appIdle);
    glutDisplayFunc(appIdle);
    printHelp(CALIB_HELP_LIVE_NO_FRAMES, &session.image_set, session.check_index);
    session.status = CALIB_LIVE;
    session.dot_num = 0;
    mvVideoCapStart();
    glutMainLoop();
    return 0;
}

static void appInit(int argc, char **argv)
{
    const int grid_cols = 6, grid_rows = 4;
    double length = 0.0;
    if (readBoardSpacing("Input the length between each markers: ", &length) < 0) exit(0);
    MVCalibPoint *grid_world = (MVCalibPoint *)malloc(grid_cols * grid_rows * sizeof(MVCalibPoint));
    if (grid_world == nullptr) exit(0);
    for (int j = 0; j < grid_rows; j++) {
        for (int i = 0; i < grid_cols; i++) {
            grid_world[j * grid_cols + i].x = i * length;
            grid_world[j * grid_cols + i].y = j * length;
        }
    }

    static char vconf[512];
    if (calibVideoConfig(argc, argv, vconf, sizeof vconf) < 0) {
        printf("The command line is too long for the video configuration "
               "(at most %d characters).\n",
               (int)sizeof vconf - 1);
        exit(0);
    }
    int xsize, ysize;
    if (mvVideoOpen(vconf) < 0) exit(0);
    if (mvVideoInqSize(&xsize, &ysize) < 0) exit(0);
    printf("Image size (x,y) = (%d,%d)\n", xsize, ysize);

    calibGlutInit(argv[0]);
    win_id = calibWindowOpen("Calib distotion param", xsize, ysize);
    calibSessionInit(&session, xsize, ysize, 200);
    session.image_set.grid_world = grid_world;
    calibTextureSetup();
}

static void appMouse(int button, int state, int x, int y)
{
    switch (calibMouseAction(&session, button, state)) {
    case CALIB_ACT_GRAB: {
        unsigned char *frame;
        while ((frame = mvVideoGetImage()) == nullptr) mvUtilSleep(2);
        // Saved frames have the textures' rows, of which the frame fills the first.
        calibGrabbedFrame(&session, frame, tex_h);
        mvVideoCapStop();
        break;
    }
    case CALIB_ACT_FIT:
        mvVideoCapStop();
        mvVideoClose();
        calibDistSearch(&session.image_set, session.xsize, session.ysize, session.dist_factor,
                        MV_CALIB_DIST_DOTGRID);
        calibStartChecking(&session);
        break;
    case CALIB_ACT_QUIT:
        mvVideoCapStop();
        mvVideoClose();
        glutDestroyWindow(win_id);
        exit(0);
    case CALIB_ACT_OPEN_BAND:
        calibOpenBand(&session, x, y);
        break;
    case CALIB_ACT_CLOSE_BAND:
        calibCloseBand(&session);
        break;
    case CALIB_ACT_KEEP:
        calibKeepDots(&session);
        mvVideoCapStart();
        break;
    case CALIB_ACT_DISCARD:
        calibDiscardFrame(&session);
        mvVideoCapStart();
        break;
    case CALIB_ACT_NEXT_CHECK:
        if (!calibNextCheckView(&session, "\nLeft Mouse Button: Next Step.\n")) break;
        // Past the last view: with two frames or more, the camera matrix and its file.
        if (session.image_set.frame_num >= 2) {
            if (calibCameraMatrix(&session.image_set, session.dist_factor, session.xsize,
                                  session.ysize, camera_mat) < 0) {
                printf("Calibration failed.\n");
                exit(0);
            }
            saveCameraParam();
        }
        glutDestroyWindow(win_id);
        exit(0);
    case CALIB_ACT_NONE:
        break;
    }
}

static void appMotion(int x, int y)
{
    calibMoveBand(&session, x, y);
}

static void appKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 27) exit(0);
    if (key == 't') {
        printf("Enter new threshold value (now = %d): ", session.threshold);
        readThreshold(&session.threshold);
        printf("\n");
    }
    calibThresholdKey(&session, key);
}

static void appIdle(void)
{
    if (session.status == CALIB_LIVE) {
        mvVideoCapNext();
        unsigned char *frame = mvVideoGetImage();
        if (frame == nullptr) {
            mvUtilSleep(2);
            return;
        }
        drawImage(frame);
    } else {
        calibDrawSession(&session, drawImage);
    }
    glutSwapBuffers();
}

static void saveCameraParam(void)
{
    MVParam param;
    param.xsize = session.xsize;
    param.ysize = session.ysize;
    memcpy(param.mat, camera_mat, sizeof param.mat);
    memcpy(param.dist_factor, session.dist_factor, sizeof param.dist_factor);
    mvParamDisp(&param);

    char name[256];
    printf("Fielname: ");
    if (readFileName(name, sizeof name) < 0) return;
    if (mvParamSave(name, 1, &param) < 0) printf("Camera parameter save error !!\n");
}
