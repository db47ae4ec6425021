// Dot-board views as the calibration library takes them: image sets of the
// board's dots, rendered and measured or exact, through a known camera.
#ifndef MV_SUPPORT_CALIB_VIEWS_H
#define MV_SUPPORT_CALIB_VIEWS_H

#include "dot_board.h"

#include "calibration.h"

#include <MV/param.h>

#include <vector>

namespace mvtest {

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

// Moves the board points of v by half the board, so that they are taken from
// the board's middle: symmetric about 0.
void centreWorld(CalibViews &v, const DotBoard &board = DotBoard());
// The dots of a view that faces the camera squarely, upright: the board
// points of v at `scale` pixels per board unit, their origin at (mx, my).
std::vector<MVCalibPoint> faceOnView(const CalibViews &v, double mx, double my, double scale);

// The dots of all views of v undistorted with dist, view after view.
std::vector<MVCalibPoint> idealPoints(const CalibViews &v, const double dist[4]);

} // namespace mvtest

#endif
