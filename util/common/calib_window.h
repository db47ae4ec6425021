// The tool window of the dot-grid calibrations (dotboard, lenswarp,
// lenswarp_ds): a GLUT window of the frame's size whose projection counts in
// window pixels (x from the left, y from the bottom), the frame shown upright,
// the binarised rubber band, red crosses at the marked dots and the check view.
//
// A frame point (x, y), y counted down from the top row, is drawn at window
// (x, ysize - 1 - y). Everything here draws into the current window and leaves
// the buffer swap to the caller.
#ifndef MV_COMMON_CALIB_WINDOW_H
#define MV_COMMON_CALIB_WINDOW_H

#include "calibration.h"

#include <GL/gl.h>

extern "C" {

// Texture 0 shows the frame's first columns, texture 1 the columns from 512
// on (frames wider than 512 only). Widths and height are powers of two: tex_w1
// covers up to 512 columns, tex_w2 the rest, tex_h all rows; 1 before the
// texture set-up.
extern GLuint tex_id[2];
extern int tex_w1;
extern int tex_w2;
extern int tex_h;

// GLUT's own start-up, once per process, before the first window. It is given
// only the program's name: the command line belongs to the capture interface.
void calibGlutInit(const char *program_name);

// Opens the double-buffered RGB window of xsize x ysize pixels at (100, 100)
// with the title, sets the projection to window pixels and the viewport to the
// window, and remembers the size for the drawing below. Leaves the matrix mode
// at projection. Returns GLUT's window identifier.
int calibWindowOpen(const char *title, int xsize, int ysize);

// Creates the two display textures and computes tex_w1, tex_w2 and tex_h from
// the window size (640 x 480: 512, 128 and 512).
void calibTextureSetup(void);

// Shows a frame of the window's size over the whole window through the
// textures (after calibTextureSetup). Only the frame's own xsize x ysize
// pixels are read, so a live frame of exactly that size is enough.
void drawImage(const unsigned char *frame);
void drawImageOneTex(const unsigned char *frame);
void drawImageTwoTex(const unsigned char *frame);
// The same picture by pixel drawing, without textures.
void drawImagePixels(const unsigned char *frame);

// Draws width x height pixels of 4 bytes (blue, green, red, unused) with the
// image's first row in window row y and the following rows below it, from
// window column x.
void drawClip(int x, int y, int width, int height, const unsigned char *image);

// A red cross with arms of 10 pixels at the frame point (x, y); leaves the
// colour red.
void drawDotCross(double x, double y);

// The check view of one frame's dots (grid_cols x grid_rows, row by row): the
// straight line fitted to the undistorted dots of every row, column and
// diagonal of three dots or more, bent back through the distortion, in the
// current colour. Ends the process (code 1) when memory runs out or a fit fails.
void drawCheckLines(const MVCalibPoint *points, int grid_cols, int grid_rows,
                    const double dist_factor[4]);
// One of those curves: the line through the undistorted points xs, ys along
// their principal direction.
void fitAndDrawLine(const double *xs, const double *ys, int count, const double dist_factor[4]);
// The ideal line a*x + b*y + c = 0 as seen through the distortion: sampled
// every 10 pixels of x (or of y when the line is closer to vertical) from 20
// before the window's edge to 20 beyond the opposite one.
void drawDistortedLine(double a, double b, double c, const double dist_factor[4]);

} // extern "C"

#endif
