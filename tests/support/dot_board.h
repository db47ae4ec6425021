// The board of the dot-grid calibrations (dotboard, lenswarp): 6 x 4 dark
// round dots on white paper, as printed and as a camera sees it.
//
// Board coordinates are in the unit of the spacing (millimetres on the
// printed sheet): dot (column i, row j) lies at (i * spacing, j * spacing), x
// along the rows and y down the sheet, so that dot k of the calibrations'
// marking order (row by row from the top, each row from the left) is column
// k % cols of row k / cols.
#ifndef MV_TESTS_DOT_BOARD_H
#define MV_TESTS_DOT_BOARD_H

#include "frame_render.h"

#include <MV/param.h>

#include <vector>

namespace mvtest {

struct DotBoard {
    int cols = 6;
    int rows = 4;
    double spacing = 40.0; // between neighbouring dot centres
    double radius = 8.0;   // of each dot
    double margin = 30.0;  // paper beyond the outer dot centres
    Color dot = kBlack;
    Color paper = kWhite;
    int supersample = 4;
};

// The board as printed, `scale` pixels per board unit (300 dpi and millimetres:
// 300 / 25.4), with its margin of paper.
Frame renderFlatDotBoard(const DotBoard &board, double scale);

// Pose of the board seen by a camera: turned by ax, ay and az degrees about
// the camera's x, y and z axes (all 0: the board square to the camera, upright
// and read from the front), its middle at (tx, ty, tz) in camera coordinates.
void dotBoardPose(const DotBoard &board, double ax, double ay, double az, double tx, double ty,
                  double tz, double trans[3][4]);

// Where the camera sees the dot centres, in marking order (observed pixels).
std::vector<Point2> dotBoardCentres(const MVParam &cam, const double trans[3][4],
                                    const DotBoard &board);

// Draws the board's paper and dots through the camera (its matrix and
// distortion) at the pose; returns dotBoardCentres.
std::vector<Point2> renderDotBoard(Frame &frame, const MVParam &cam, const double trans[3][4],
                                   const DotBoard &board);

} // namespace mvtest

#endif
