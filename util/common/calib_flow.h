// The one flow of the dot-grid calibration programs around their session:
// what each mouse event does with the capture back-end (calib_capture.h), the
// display of each state, and the main loop. A program brings its start-up,
// its keys and what it does once the last check view has been left.
#ifndef MV_COMMON_CALIB_FLOW_H
#define MV_COMMON_CALIB_FLOW_H

#include "calib_session.h"

extern "C" {

// Where the programs differ in the flow.
typedef struct {
    int frame_rows;              // rows of a saved frame (ysize or more)
    MVCalibDistVariant variant;  // the distortion search's variant
    const char *last_check_line; // printed when the next check view is the last
    void (*finish)(void);        // after the last check view (NULL: nothing more)
    int win_id;                  // the tool window
} CalibFlow;

// The mouse callback's work: the event's action (calibMouseAction) with its
// capture steps. Quitting, and leaving the last check view (after finish),
// destroy the window and end the process with code 0.
void calibFlowMouse(CalibSession *s, const CalibFlow *flow, int button, int state, int x, int y);

// The display callback's work: a live frame (when none has come: a short sleep
// and nothing drawn) or the session's view, each by draw_frame; then the swap.
void calibFlowDisplay(const CalibSession *s, void (*draw_frame)(const unsigned char *frame));

// main()'s part after the start-up: registers the callbacks (display as both
// display and idle callback), prints the help for live without frames, starts
// capture and enters GLUT's main loop.
void calibFlowRun(CalibSession *s, void (*key)(unsigned char, int, int),
                  void (*mouse)(int, int, int, int), void (*motion)(int, int),
                  void (*display)(void));

} // extern "C"

#endif
