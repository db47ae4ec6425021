// The one flow of the dot-grid calibration programs around their session:
// the mouse and motion callbacks (what each event does, with the capture
// back-end of calib_capture.h), the display of each state and the main loop.
// A program brings its start-up, its keys, its frame display and what it does
// once the last check view has been left.
#ifndef MV_COMMON_CALIB_FLOW_H
#define MV_COMMON_CALIB_FLOW_H

#include "calib_session.h"

#include <stddef.h>

extern "C" {

// Where the programs differ in the flow.
typedef struct {
    int frame_rows;              // rows of a saved frame (ysize or more)
    MVCalibDistVariant variant;  // the distortion search's variant
    const char *last_check_line; // printed when the next check view is the last
    int (*finish)(void);         // after the last check view: the exit status (NULL: 0)
    void (*draw_frame)(const unsigned char *frame); // drawImage or drawImagePixels
    int win_id;                                     // the tool window
} CalibFlow;

// The start-up the programs share: opens the capture (calibCaptureOpen with
// config_size), prints the frame size, starts GLUT, opens the tool window
// into flow->win_id and readies the session with the threshold.
void calibFlowOpen(int argc, char **argv, size_t config_size, int threshold, CalibSession *s,
                   CalibFlow *flow);

// main()'s part after the start-up: registers the program's keyboard callback
// and the flow's mouse, motion and display callbacks (display as both display
// and idle callback), prints the help for live without frames, starts capture
// and enters GLUT's main loop, which never returns. Mouse events act as
// calibMouseAction says, with their capture steps; quitting destroys the
// window and ends the process with code 0, leaving the last check view does the
// same after finish, with the code finish returns. The display shows a live frame (when none has come: a short sleep
// and nothing drawn) or the session's view, then swaps the buffers.
void calibFlowRun(CalibSession *s, const CalibFlow *flow, void (*key)(unsigned char, int, int));

// main() of the programs: the console printed line by line (also into a file
// or a pipe: it is the program's dialogue), the program's start-up `init`
// with the command line, then calibFlowRun.
int calibFlowMain(int argc, char **argv, void (*init)(int argc, char **argv), CalibSession *s,
                  const CalibFlow *flow, void (*key)(unsigned char, int, int));

} // extern "C"

#endif
