// lineboard's state shared by its sources: the stored lines and their board
// coordinates, the current line, the frame and the camera under construction.
#ifndef MV_LINEBOARD_LINEBOARD_STATE_H
#define MV_LINEBOARD_LINEBOARD_STATE_H

#include <MV/param.h>

#define MV_LINE_MAX 26
#define MV_LINE_MAX_ITER 10

// One stored line: the part of it inside the image, ideal pixel coordinates.
// x1 = -1.0 marks a skipped line.
typedef struct {
    double x1, y1;
    double x2, y2;
} MVLineRecord;

// Degrees become radians with pi taken as 3.141592.
const double kPi = 3.141592;
// Board coordinates of a pair of lines that do not cross on the board.
const double kUnset = -10000.0;

// Everything lineboard keeps between callbacks. GLUT's callbacks take no
// argument of ours, so lineboard.cpp owns the one record and hands it to the
// other sources' functions.
typedef struct {
    int status;                // 0 live video, 1 fitting lines on the frozen frame
    int redraw;                // 1 when the fitting view must be drawn again
    int xsize, ysize;          // frame size
    int win_id;                // the window
    unsigned char *frame_copy; // the last live frame, frozen while fitting
    MVParam param;             // frame size, typed distortion, fitted matrix
    int line_num;              // lines per position, horizontal ones first
    int iter_num;              // positions
    int line_dir[MV_LINE_MAX]; // 0 horizontal, 1 vertical
    int line_no;               // the line being fitted
    int iter_no;               // the current position
    double theta, rho;         // the current line: x cos t + y sin t = rho
    MVLineRecord cur_seg;      // its part inside the image
    MVLineRecord line_info[MV_LINE_MAX_ITER][MV_LINE_MAX];
    // Board coordinates (X, Y, Z) of the crossing of lines j and k at position i.
    double inter_coord[MV_LINE_MAX_ITER][MV_LINE_MAX][MV_LINE_MAX][3];
} LineBoardState;

// The grid prompts and the tables of line kinds and board coordinates
// (line_grid_setup.cpp); every refusal ends the program.
void setupLineGrid(int *line_num, int *iter_num, int line_dir[],
                   double inter_coord[][MV_LINE_MAX][MV_LINE_MAX][3]);

// The fitting view (line_view.cpp).
void drawImage(const LineBoardState *lb, const unsigned char *image);
void drawStoredLines(const LineBoardState *lb);
void drawCurrentLine(LineBoardState *lb);
// The whole line through two ideal points, drawn through the distortion.
void drawLineSegment(const LineBoardState *lb, double x1, double x2, double y1, double y2);
// Sets cur_seg from theta and rho. Returns 0 with both ends found, 1 when only
// one border crossing lies inside the image (y2 is then -1.0 and the first
// end new), 2 when none does (y2 -1.0, the other fields as they were).
int updateCurrentSegment(LineBoardState *lb);

// The camera matrix from the crossings of all stored lines (camera_fit.cpp):
// fills param.mat; a failed fit ends the program.
void computeCameraMatrix(LineBoardState *lb);
void intersectLines(const MVLineRecord *line_a, const MVLineRecord *line_b, double point[2]);

#endif
