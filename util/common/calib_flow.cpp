// The flow of the dot-grid calibration programs.
#include "calib_flow.h"

#include "calib_capture.h"
#include "calib_window.h"
#include "calibration.h"

#include <MV/util.h>

#include <GL/glut.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

// GLUT's callbacks take no argument of ours: the running session and flow.
CalibSession *runningSession = nullptr;
// Both pointers stay in use until the process ends, so the session and the flow handed to
// calibFlowRun must live as long as GLUT's main loop.
const CalibFlow *runningFlow = nullptr;

void appMouse(int button, int state, int x, int y)
{
    switch (calibMouseAction(runningSession, button, state)) {
    case CALIB_ACT_GRAB:
        // The new frame is copied before calibCaptureStop runs as the hold step, so the copy never
        // depends on what stopping does to the capture's buffer.
        calibGrabbedFrame(runningSession, calibCaptureGrab(), runningFlow->frame_rows,
                          calibCaptureStop);
        break;
    case CALIB_ACT_FIT:
        // Ending capture for good fits here because no action leads from checking back to live.
        calibCaptureEnd();
        calibDistSearch(&runningSession->image_set, runningSession->xsize, runningSession->ysize,
                        runningSession->dist_factor, runningFlow->variant);
        // Must follow the search: it prints dist_factor at once, and the check view draws its
        // lines with those values.
        calibStartChecking(runningSession);
        break;
    case CALIB_ACT_QUIT:
        calibCaptureEnd();
        glutDestroyWindow(runningFlow->win_id);
        exit(0);
    case CALIB_ACT_OPEN_BAND:
        calibOpenBand(runningSession, x, y);
        break;
    case CALIB_ACT_CLOSE_BAND:
        calibCloseBand(runningSession);
        break;
    case CALIB_ACT_KEEP:
        calibKeepDots(runningSession, calibCaptureStart);
        break;
    case CALIB_ACT_DISCARD:
        calibDiscardFrame(runningSession, calibCaptureStart);
        break;
    case CALIB_ACT_NEXT_CHECK: {
        if (!calibNextCheckView(runningSession, runningFlow->last_check_line)) break;
        // The finish step runs while the window and the session's frames still exist; its result
        // becomes the exit status.
        const int status = runningFlow->finish ? runningFlow->finish() : 0;
        glutDestroyWindow(runningFlow->win_id);
        exit(status);
    }
    case CALIB_ACT_NONE:
        break;
    }
}

void appMotion(int x, int y)
{
    calibMoveBand(runningSession, x, y);
}

void appIdle(void)
{
    void (*draw_frame)(const unsigned char *) = runningFlow->draw_frame;
    if (runningSession->status == CALIB_LIVE) {
        unsigned char *frame = calibCaptureLiveFrame();
        // Registered as the idle callback too, so this runs continuously: the sleep keeps it from
        // spinning. Returning before the swap leaves the last picture on screen, as nothing new is
        // in the back buffer.
        if (frame == nullptr) {
            mvUtilSleep(2);
            return;
        }
        draw_frame(frame);
    } else {
        calibDrawSession(runningSession, draw_frame);
    }
    glutSwapBuffers();
}

} // namespace

void calibFlowOpen(int argc, char **argv, size_t config_size, int threshold, CalibSession *s,
                   CalibFlow *flow)
{
    int xsize, ysize;
    // Comes first because the window and the session's band picture are both sized from the frame
    // the device reports.
    calibCaptureOpen(argc, argv, config_size, &xsize, &ysize);
    printf("Image size (x,y) = (%d,%d)\n", xsize, ysize);

    calibGlutInit(argv[0]);
    flow->win_id = calibWindowOpen("Calib distotion param", xsize, ysize);
    calibSessionInit(s, xsize, ysize, threshold);
}

void calibFlowRun(CalibSession *session, const CalibFlow *program_flow,
                  void (*key)(unsigned char, int, int))
{
    // Set before the callbacks are registered, since each of them reads the session or the flow
    // without a null check.
    runningSession = session;
    runningFlow = program_flow;
    glutKeyboardFunc(key);
    glutMouseFunc(appMouse);
    glutMotionFunc(appMotion);
    glutIdleFunc(appIdle);
    glutDisplayFunc(appIdle);
    printHelp(CALIB_HELP_LIVE_NO_FRAMES, &session->image_set, session->check_index);
    session->status = CALIB_LIVE;
    session->dot_num = 0;
    calibCaptureStart();
    glutMainLoop();
}

int calibFlowMain(int argc, char **argv, void (*init)(int argc, char **argv), CalibSession *s,
                  const CalibFlow *flow, void (*key)(unsigned char, int, int))
{
    // Buffering has to be chosen before anything is written to stdout, hence before init, which
    // may already print.
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    init(argc, argv);
    calibFlowRun(s, flow, key);
    return 0;
}
