// Driving the dot-grid calibration programs (dotboard, lenswarp, lenswarp_ds)
// as a user does: views of the dot board through a known camera, the rubber
// band a user drags around each dot, the dot the programs take from it and the
// listing they print for a kept frame.
#ifndef MV_TESTS_DOT_MARKING_H
#define MV_TESTS_DOT_MARKING_H

#include "dot_board.h"
#include "frame_render.h"

#include <MV/param.h>

#include <string>
#include <vector>

namespace mvtest {

// The camera the calibration tests calibrate: 640 x 480, focal lengths 660
// and 655, principal point (322, 236), a barrel distortion about its centre
// (324, 238) that moves the frame's corners by some 25 pixels, scale 1.
MVParam calibTestCamera();

// What the camera sees of the board in a view: the frame (the dots on white
// paper that fills it) and the dots' true centres (observed pixels, marking
// order).
struct GrabbedView {
    Frame frame;
    std::vector<Point2> centres;
};
GrabbedView renderGrabbedView(const MVParam &cam, const DotBoard &board, const BoardView &view);

// A rubber band in window (= frame) pixels: pressed at (x0, y0), released
// after a move to (x1, y1).
struct Band {
    int x0, y0, x1, y1;
};
// The band around dot k of the centres: a square reaching 45 % of the way to
// the nearest other dot, dragged from its corner `corner` (0 top-left, 1
// top-right, 2 bottom-right, 3 bottom-left) to the opposite one.
Band bandAround(const std::vector<Point2> &centres, int k, int corner);
// xdotool words for the band (press, motion, release) in window $W.
std::string bandWords(const Band &band);
// xdotool words for a click of button 1 (left) or 3 (right) at a window point.
std::string clickWords(int button, int x, int y);

// The dot the programs take from a band: the mean position of the pixels of
// the band (its corners brought into the frame) whose darkness
// (765 - b0 - b1 - b2) / 3 is at least the threshold; false when none is.
bool bandDot(const Frame &frame, const Band &band, int threshold, Point2 *dot);

// The listing of a kept frame, as the programs print it.
std::string dotListing(int number, const std::vector<Point2> &dots, int cols);

// Undistorted viewing direction of an observed pixel under a camera, as
// ((ix - cx) / fx, (iy - cy) / fy): what a calibration has to get right.
Point2 viewDirection(const MVParam &cam, double ox, double oy);

} // namespace mvtest

#endif
