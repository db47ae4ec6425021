// lenswarp and lenswarp_ds: measure the lens distortion of a camera from
// views of the printed 6 x 4 dot board and print the distortion factors. The
// user grabs up to 20 frames, encloses every dot with a rubber band, starts
// the search and checks every view against the grid lines it predicts; no file
// is written. The two programs differ only in their capture back-end
// (calib_capture.h), chosen when they are linked.
#include "calib_flow.h"
#include "calib_window.h"
#include "calibration.h"

// The views, the marking state and the distortion factors (threshold 150).
static CalibSession session;
static CalibFlow flow;

static void appInit(int argc, char **argv);
static void appKey(unsigned char key, int x, int y);

int main(int argc, char **argv)
{
    return calibFlowMain(argc, argv, appInit, &session, &flow, appKey);
}

static void appInit(int argc, char **argv)
{
    calibFlowOpen(argc, argv, 256, 150, &session, &flow);
    flow.variant = MV_CALIB_DIST_NONNEG_SUM;
    flow.last_check_line = "\nLeft Mouse Button: Quit.\n";
    flow.draw_frame = drawImagePixels;
    flow.frame_rows = session.ysize;
}

// Only the threshold keys act: no Escape, no threshold prompt.
static void appKey(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    calibThresholdKey(&session, key);
}
