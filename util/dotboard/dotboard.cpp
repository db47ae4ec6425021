// dotboard: calibrates a camera from views of a printed board of 6 x 4 dark
// dots. The user grabs up to 20 frames, encloses every dot with a rubber band,
// and starts the fit: the lens distortion first (checked view by view against
// the grid lines it predicts), then the camera matrix, which is written to the
// camera parameter file named on the console.
#include "calib_flow.h"
#include "calib_window.h"
#include "calibration.h"
#include "console_input.h"

#include <MV/param.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The views, the marking state and the distortion factors (threshold 200).
static CalibSession session;
static CalibFlow flow;
static double camera_mat[3][4];

static void appInit(int argc, char **argv);
static void appKey(unsigned char key, int x, int y);
static int fitCameraMatrix(void);
static int saveCameraParam(void);

int main(int argc, char **argv)
{
    return calibFlowMain(argc, argv, appInit, &session, &flow, appKey);
}

static void appInit(int argc, char **argv)
{
    const int grid_cols = 6, grid_rows = 4;
    double length = 0.0;
    if (readBoardSpacing("Input the length between each markers: ", &length) < 0) exit(0);
    MVCalibPoint *grid_world = (MVCalibPoint *)malloc(grid_cols * grid_rows * sizeof(MVCalibPoint));
    if (grid_world == nullptr) exit(1);
    for (int j = 0; j < grid_rows; j++) {
        for (int i = 0; i < grid_cols; i++) {
            grid_world[j * grid_cols + i].x = i * length;
            grid_world[j * grid_cols + i].y = j * length;
        }
    }

    calibFlowOpen(argc, argv, 512, 200, &session, &flow);
    flow.variant = MV_CALIB_DIST_DOTGRID;
    flow.last_check_line = "\nLeft Mouse Button: Next Step.\n";
    flow.draw_frame = drawImage;
    session.image_set.grid_world = grid_world;
    calibTextureSetup();
    // Saved frames have the textures' rows, of which the frame fills the first.
    flow.frame_rows = tex_h;
    flow.finish = fitCameraMatrix;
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

// Past the last check view: with two frames or more, the camera matrix and
// its file; a single frame gets neither. Returns the exit status: 1 when the
// file was to be written and is not, 0 else.
static int fitCameraMatrix(void)
{
    if (session.image_set.frame_num < 2) return 0;
    if (calibCameraMatrix(&session.image_set, session.dist_factor, session.xsize, session.ysize,
                          camera_mat) < 0) {
        printf("Calibration failed.\n");
        exit(1);
    }
    return saveCameraParam();
}

// A file that cannot be written is said, not passed over in silence: the
// calibration's whole result would otherwise be lost without a word. The end
// of input at the prompt is the user's choice and no failure.
static int saveCameraParam(void)
{
    MVParam param;
    param.xsize = session.xsize;
    param.ysize = session.ysize;
    memcpy(param.mat, camera_mat, sizeof param.mat);
    memcpy(param.dist_factor, session.dist_factor, sizeof param.dist_factor);
    mvParamDisp(&param);

    char name[256];
    printf("Fielname: ");
    const int read = readFileName(name, sizeof name);
    if (read == -1) return 0;
    if (read < 0) return 1;
    if (mvParamSave(name, 1, &param) < 0) {
        printf("Camera parameter save error !!\n");
        return 1;
    }
    return 0;
}
