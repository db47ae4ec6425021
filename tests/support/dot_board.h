// Dot boards for the calibration tests and benchmarks: the board of dark
// round dots seen through a camera with lens distortion, and the dot centres
// measured as the calibration tools measure them (mean position of the dark
// pixels in a box around the dot).
#ifndef MV_SUPPORT_DOT_BOARD_H
#define MV_SUPPORT_DOT_BOARD_H

#include "frame_render.h"

#include "calibration.h"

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

// An image set over points it owns. set() points the record at them.
struct CalibViews {
    std::vector<MVCalibPoint> world;
    std::vector<std::vector<MVCalibPoint>> points;
    int cols = 6, rows = 4;
    MVCalibImageSet record = {};
    const MVCalibImageSet *set();
};

// The views rendered through cam (frames of cam.xsize x cam.ysize) and their
// dots measured as the calibration tools measure them (threshold 200).
CalibViews renderedViews(const MVParam &cam, const std::vector<BoardView> &views,
                         const DotBoard &board = DotBoard());
// The same views with the exact observed dot centres, nothing rendered.
CalibViews exactViews(const MVParam &cam, const std::vector<BoardView> &views,
                      const DotBoard &board = DotBoard());

// The dots of all views of v undistorted with dist, view after view.
std::vector<MVCalibPoint> idealPoints(const CalibViews &v, const double dist[4]);

} // namespace mvtest

#endif
