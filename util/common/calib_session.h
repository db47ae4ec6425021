// The grab-mark-check session of the dot-grid calibration programs: the
// frames kept so far, the dots marked on the frame under marking, the rubber
// band and the view being checked, with the steps every program takes the same
// way. Each program does its own capturing and fitting around these steps.
//
// Live: frames come from the camera; a left release grabs one (below 20).
// Marking: the grabbed frame stands still; left press and release enclose a
// dot with a rubber band, dot after dot, row by row from the top, each row from
// the left; a left release after the last dot keeps the frame, a right release
// discards it. Checking: after the distortion search each saved frame is shown
// with the grid lines the distortion predicts; left releases step through them.
#ifndef MV_COMMON_CALIB_SESSION_H
#define MV_COMMON_CALIB_SESSION_H

#include "calib_marking.h"
#include "calibration.h"

extern "C" {

enum { CALIB_LIVE = 0, CALIB_MARKING = 1, CALIB_CHECKING = 2 };

typedef struct {
    MVCalibImageSet image_set;
    int status;                // CALIB_LIVE, CALIB_MARKING or CALIB_CHECKING
    int dot_num;               // dots marked on the frame under marking
    int check_index;           // frame shown while checking; 0 before
    int band_x0, band_y0;      // first band corner in frame pixels; -1 when no band is open
    int band_x1, band_y1;      // moving band corner; -1 when no band is open
    unsigned char *clip_image; // the binarised band, xsize * ysize * 4 bytes
    int threshold;             // darkness threshold of the band, 0 to 255
    double dist_factor[4];     // x0, y0, f, s from the distortion search
    int xsize, ysize;          // frame size
} CalibSession;

// What a mouse event asks for in the session's state.
typedef enum {
    CALIB_ACT_NONE,
    CALIB_ACT_GRAB,       // live, left release, below 20 frames
    CALIB_ACT_FIT,        // live, right release, some frames kept
    CALIB_ACT_QUIT,       // live, right release, no frame kept
    CALIB_ACT_OPEN_BAND,  // marking, left press, dots left to mark
    CALIB_ACT_CLOSE_BAND, // marking, left release, dots left to mark
    CALIB_ACT_KEEP,       // marking, left release, every dot marked
    CALIB_ACT_DISCARD,    // marking, right release
    CALIB_ACT_NEXT_CHECK  // checking, left release
} CalibAction;

// A live session of the 6 x 4 grid without frames at the start threshold;
// allocates the band picture (ends the process, code 1, when it cannot).
void calibSessionInit(CalibSession *s, int xsize, int ysize, int threshold);

// The action of a GLUT mouse event (button 0 left, 2 right; state 0 pressed,
// 1 released).
CalibAction calibMouseAction(const CalibSession *s, int button, int state);

// The capture steps of a session (calib_capture.h) come at fixed points of
// its transitions, before what the transition prints; NULL skips them.
typedef void (*CalibCaptureStep)(void);

// Keeps a copy of the frame's xsize * ysize pixels in a new saved frame of
// `rows` rows (at least ysize), calls hold (live frames held once the copy is
// made) and starts marking it. Ends the process (code 1) when memory runs out.
void calibGrabbedFrame(CalibSession *s, const unsigned char *frame, int rows,
                       CalibCaptureStep hold);

// The rubber band: opened at a press, moved by the pointer (only while
// marking with a band open), closed into the next dot at the release. Corners
// outside the frame are brought to its border.
void calibOpenBand(CalibSession *s, int x, int y);
void calibMoveBand(CalibSession *s, int x, int y);
void calibCloseBand(CalibSession *s);

// Back to live with the marked frame listed, or without it; resume is called
// once the state is live, before the listing and the help.
void calibKeepDots(CalibSession *s, CalibCaptureStep resume);
void calibDiscardFrame(CalibSession *s, CalibCaptureStep resume);

// After the distortion search has filled dist_factor: prints the factors and
// starts checking at the first frame.
void calibStartChecking(CalibSession *s);
// Steps to the next check view. Returns 1 when the last view has been left;
// otherwise prints last_line when the next view is the last, else its counter.
int calibNextCheckView(CalibSession *s, const char *last_line);

// The threshold keys: '1' lowers the threshold by 5, '2' raises it by 5; after
// any key the threshold is brought into 0 to 255.
void calibThresholdKey(CalibSession *s, unsigned char key);

// Draws the marking or checking view with the given frame display (live
// frames are the program's own).
void calibDrawSession(const CalibSession *s, void (*draw_frame)(const unsigned char *frame));

} // extern "C"

#endif
