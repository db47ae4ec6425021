// The flow of the dot-grid calibration programs.
#include "calib_flow.h"

#include "calib_capture.h"
#include "calibration.h"

#include <MV/util.h>

#include <GL/glut.h>

#include <stdlib.h>

void calibFlowMouse(CalibSession *s, const CalibFlow *flow, int button, int state, int x, int y)
{
    switch (calibMouseAction(s, button, state)) {
    case CALIB_ACT_GRAB:
        calibGrabbedFrame(s, calibCaptureGrab(), flow->frame_rows);
        calibCaptureStop();
        break;
    case CALIB_ACT_FIT:
        calibCaptureEnd();
        calibDistSearch(&s->image_set, s->xsize, s->ysize, s->dist_factor, flow->variant);
        calibStartChecking(s);
        break;
    case CALIB_ACT_QUIT:
        calibCaptureEnd();
        glutDestroyWindow(flow->win_id);
        exit(0);
    case CALIB_ACT_OPEN_BAND:
        calibOpenBand(s, x, y);
        break;
    case CALIB_ACT_CLOSE_BAND:
        calibCloseBand(s);
        break;
    case CALIB_ACT_KEEP:
        calibKeepDots(s);
        calibCaptureStart();
        break;
    case CALIB_ACT_DISCARD:
        calibDiscardFrame(s);
        calibCaptureStart();
        break;
    case CALIB_ACT_NEXT_CHECK:
        if (!calibNextCheckView(s, flow->last_check_line)) break;
        if (flow->finish) flow->finish();
        glutDestroyWindow(flow->win_id);
        exit(0);
    case CALIB_ACT_NONE:
        break;
    }
}

void calibFlowDisplay(const CalibSession *s, void (*draw_frame)(const unsigned char *frame))
{
    if (s->status == CALIB_LIVE) {
        unsigned char *frame = calibCaptureLiveFrame();
        if (frame == nullptr) {
            mvUtilSleep(2);
            return;
        }
        draw_frame(frame);
    } else {
        calibDrawSession(s, draw_frame);
    }
    glutSwapBuffers();
}

void calibFlowRun(CalibSession *s, void (*key)(unsigned char, int, int),
                  void (*mouse)(int, int, int, int), void (*motion)(int, int),
                  void (*display)(void))
{
    glutKeyboardFunc(key);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutIdleFunc(display);
    glutDisplayFunc(display);
    printHelp(CALIB_HELP_LIVE_NO_FRAMES, &s->image_set, s->check_index);
    s->status = CALIB_LIVE;
    s->dot_num = 0;
    calibCaptureStart();
    glutMainLoop();
}
