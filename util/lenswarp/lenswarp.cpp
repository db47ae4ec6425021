// lenswarp and lenswarp_ds: measure the lens distortion of a camera from
// views of the printed 6 x 4 dot board and print the distortion factors. The
// user grabs up to 20 frames, encloses every dot with a rubber band, starts
// the search and checks every view against the grid lines it predicts; no file
// is written. The two programs differ only in their capture back-end
// (calib_capture.h), chosen when they are linked.
#include "calib_capture.h"
#include "calib_flow.h"
#include "calib_window.h"
#include "calibration.h"

#include <stdio.h>

// The views, the marking state and the distortion factors (threshold 150).
static CalibSession session;
static CalibFlow flow = {0, MV_CALIB_DIST_NONNEG_SUM, "\nLeft Mouse Button: Quit.\n", nullptr, 0};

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
    calibFlowRun(&session, appKey, appMouse, appMotion, appIdle);
    return 0;
}

static void appInit(int argc, char **argv)
{
    int xsize, ysize;
    calibCaptureOpen(argc, argv, 256, &xsize, &ysize);
    printf("Image size (x,y) = (%d,%d)\n", xsize, ysize);

    calibGlutInit(argv[0]);
    flow.win_id = calibWindowOpen("Calib distotion param", xsize, ysize);
    calibSessionInit(&session, xsize, ysize, 150);
    flow.frame_rows = ysize;
}

static void appMouse(int button, int state, int x, int y)
{
    calibFlowMouse(&session, &flow, button, state, x, y);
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
    calibFlowDisplay(&session, drawImagePixels);
}
