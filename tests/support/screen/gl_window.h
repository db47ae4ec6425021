// Helpers of the windowed tests and benchmarks: a test camera for windows of
// any size, frames with every pixel's position coded into its colour, and
// window read-back. (Each windowed test case runs in a process of its own:
// window_process.h.)
#ifndef MV_TESTS_GL_WINDOW_H
#define MV_TESTS_GL_WINDOW_H

#include <MV/gsub.h>

#include <GL/gl.h>

#include <vector>

// A w x h camera with focal length 400, principal point at the centre and
// distortion factors (w/2, h/2, f, s).
MVParam windowTestCamera(int w, int h, double f = 0.0, double s = 1.0);

// A BGRA frame whose pixel (x, y) carries its own position (see decodePixel).
std::vector<unsigned char> codedFrame(int w, int h);

// Position coded in a pixel read back as RGBA; false for a pixel no frame
// pixel was drawn on (black).
bool decodePixel(const unsigned char *rgba, int *x, int *y);

// The whole back buffer as RGBA rows from the bottom.
std::vector<unsigned char> readWindow(int width, int height);

// Number of non-black pixels in the rectangle [x0, x1) x [y0, y1) of a read-back.
int litPixels(const std::vector<unsigned char> &rgba, int width, int x0, int y0, int x1, int y1);

// Bounding box of the non-black pixels of a read-back; false when there are none.
bool litBox(const std::vector<unsigned char> &rgba, int width, int height, int box[4]);

void clearWindow();

#endif
