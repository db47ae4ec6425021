// What the single-marker samples are shown and what they show: frames of the
// sample camera with the vemo marker and a frame number stamped across the
// top, and the blue cube they draw on the marker.
#ifndef MV_TESTS_SAMPLE_SCREEN_H
#define MV_TESTS_SAMPLE_SCREEN_H

#include "frame_render.h"
#include "x_session.h"

namespace mvtest {

// Frame number, written as light patches (white = 0, light green = 1) across
// the top of the frame, bright enough never to be taken for a marker.
void stampFrameCode(Frame &frame, int code);
// Reads the frame number back from a screenshot of the window (-1 when the
// patches cannot be read).
int readFrameCode(const Screenshot &shot);
// The same for a frame shown at `scale` with its top-left corner at (left,
// top) of the screenshot, as in a sub-window.
int readFrameCode(const Screenshot &shot, int left, int top, double scale);

// A plain 640x480 background, and the vemo marker on it at the pose with the
// frame number stamped.
Frame plainBackground();
Frame frameWithMarker(const double trans[3][4], int code);

bool isCubeBlue(const unsigned char *p);
struct PixelBlob {
    int count = 0;
    double cx = 0.0, cy = 0.0;
};
// The pixels of the region x0 <= x < x1, y0 <= y < y1 of a screenshot (clipped
// to it) whose RGB bytes `is` accepts: their number and centroid.
PixelBlob findPixels(const Screenshot &shot, int x0, int y0, int x1, int y1,
                     bool (*is)(const unsigned char *rgb));
// The cube's pixels in a screenshot: their number and centroid.
PixelBlob findBlue(const Screenshot &shot);
// The centroid, in ideal image coordinates, of the cube's screen silhouette,
// estimated from its eight corners' projections (their mean).
Point2 expectedCubeCentre(const double trans[3][4]);

} // namespace mvtest

#endif
