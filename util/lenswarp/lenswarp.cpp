// lenswarp and lenswarp_ds: measure the lens distortion of a camera from
// views of the printed 6 x 4 dot board and print the distortion factors. The
// user grabs up to 20 frames, encloses every dot with a rubber band, starts
// the search and checks every view against the grid lines it predicts; no file
// is written. The two programs differ only in their capture back-end.
#include "calib_session.h"
#include "calib_window.h"
#include "calibration.h"
#include "lenswarp_capture.h"

#include <MV/util.h>

#include <GL/glut.h>

#include <stdio.h>
#include <stdlib.h>

// The views, the marking state and the distortion factors (threshold 150).
static CalibSession session;
static int win_id;

static void appInit(int argc, char **argv);
static void appMouse(int button, int state, int x, int y);
static void appMotion(int x, int y);
static void appKey(unsigned char key, int x, int y);
static void appIdle(void);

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
    captureStart();
    glutMainLoop();
    return 0;
}

static void appInit(int argc, char **argv)
{
    int xsize, ysize;
    captureOpen(argc, argv, &xsize, &ysize);
    printf("Image size (x,y) = (%d,%d)\n", xsize, ysize);

    calibGlutInit(argv[0]);
    win_id = calibWindowOpen("Calib distotion param", xsize, ysize);
    calibSessionInit(&session, xsize, ysize, 150);
}

static void appMouse(int button, int state, int x, int y)
{
    switch (calibMouseAction(&session, button, state)) {
    case CALIB_ACT_GRAB:
        calibGrabbedFrame(&session, captureGrab(), session.ysize);
        captureStop();
        break;
    case CALIB_ACT_FIT:
        captureEnd();
        calibDistSearch(&session.image_set, session.xsize, session.ysize, session.dist_factor,
                        MV_CALIB_DIST_NONNEG_SUM);
        calibStartChecking(&session);
        break;
    case CALIB_ACT_QUIT:
        captureEnd();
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
        captureStart();
        break;
    case CALIB_ACT_DISCARD:
        calibDiscardFrame(&session);
        captureStart();
        break;
    case CALIB_ACT_NEXT_CHECK:
        if (!calibNextCheckView(&session, "\nLeft Mouse Button: Quit.\n")) break;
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

// Only the threshold keys act: no Escape, no threshold prompt.
static void appKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    calibThresholdKey(&session, key);
}

static void appIdle(void)
{
    if (session.status == CALIB_LIVE) {
        unsigned char *frame = captureLiveFrame();
        if (frame == nullptr) {
            mvUtilSleep(2);
            return;
        }
        drawImagePixels(frame);
    } else {
        calibDrawSession(&session, drawImagePixels);
    }
    glutSwapBuffers();
}
