// Dot boards for the calibration tests, their benchmarks and the printed
// sheet: the board of dark round dots seen through a camera with lens
// distortion, and the dot centres measured as the calibration tools measure
// them (mean position of the dark pixels in a box around the dot). Views of
// it as the calibration library's image sets: calib_views.h.
#ifndef MV_SUPPORT_DOT_BOARD_H
#define MV_SUPPORT_DOT_BOARD_H

#include "frame_render.h"

#include <MV/param.h>

#include <vector>

namespace mvtest {

// The standard test camera (640 x 480) with the lens distortion factors
// {x0, y0, f, s} in place of its own.
MVParam lensCamera(double x0, double y0, double f, double s);

// Dot (column i, row j) lies at (i * spacing, j * spacing) on the board, in
// the board's unit; row 0 is the top row of an upright board.
struct DotBoard {
    int cols = 6;
    int rows = 4;
    double spacing = 40.0;
    double radius = 9.0;
};

// Pose of the board: its middle at (tx, ty, distance) in camera coordinates,
// upright and face-on for zero angles; tilted by `tilt` degrees about the
// board's in-plane axis at `tilt_dir` degrees, then turned by `spin` degrees
// about the camera axis.
void dotBoardPose(const DotBoard &board, double tilt, double tilt_dir, double spin, double tx,
                  double ty, double distance, double trans[3][4]);

// Observed (distorted) image positions of the dot centres, row by row.
std::vector<Point2> dotCentres(const MVParam &cam, const double trans[3][4], const DotBoard &board);
// Ideal (distortion-free) image positions of the dot centres, row by row.
std::vector<Point2> idealDotCentres(const MVParam &cam, const double trans[3][4],
                                    const DotBoard &board);

// The board as printed: `scale` pixels per board unit (300 dpi and
// millimetres: 300 / 25.4), its dots black on white paper that reaches
// `margin` units beyond the outer dot centres.
Frame renderFlatDotBoard(const DotBoard &board, double scale, double margin);

// Draws the dots (black, anti-aliased) into the frame.
void renderDotBoard(Frame &frame, const MVParam &cam, const double trans[3][4],
                    const DotBoard &board);

// For each point of `around`, the mean position of the pixels within `half`
// pixels of it whose darkness (765 - b0 - b1 - b2) / 3 is at least
// `threshold`; the point itself where none is dark.
std::vector<Point2> measureDots(const Frame &frame, const std::vector<Point2> &around, int half,
                                int threshold);

// One view of the board: tilt, tilt direction and spin in degrees, the
// board's middle at (tx, ty, distance); see dotBoardPose.
struct BoardView {
    double tilt, tilt_dir, spin, tx, ty, distance;
};

// `count` views (at most 20) tilted by 15 to 45 degrees towards changing
// directions, all dots well inside a 640 x 480 frame of the standard camera.
std::vector<BoardView> tiltedBoardViews(int count);

} // namespace mvtest

#endif
