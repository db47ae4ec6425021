// Dot-grid calibration computations shared by the calibration tools: the lens
// distortion search and the camera matrix fit. Internal to the tools, their
// tests and benchmarks; nothing of it is exported from a shared library.
//
// Every routine reads the image set and never keeps a pointer into it. The
// routines print their progress lines on standard output.
#ifndef MV_COMMON_CALIBRATION_H
#define MV_COMMON_CALIBRATION_H

#include <stdint.h>

extern "C" {

// Most frames an image set holds.
#define MV_CALIB_MAX_FRAMES 20

// One grid point: image pixels (x right, y down), or board units for world points.
typedef struct {
    double x;
    double y;
} MVCalibPoint;

// The views collected by a calibration tool, owned by the tool.
typedef struct {
    // Saved frames (4 bytes per pixel); entries below frame_num exist.
    unsigned char *frame[MV_CALIB_MAX_FRAMES];
    // Board position of dot (row r, column c) at index r * grid_cols + c;
    // only the camera matrix fit reads it (NULL in the distortion-only tools).
    MVCalibPoint *grid_world;
    // Observed dot centres of frame k, same index rule.
    MVCalibPoint *grid_point[MV_CALIB_MAX_FRAMES];
    int32_t grid_cols; // dots per row (6)
    int32_t grid_rows; // dot rows (4)
    int32_t frame_num; // saved frames, 0 to MV_CALIB_MAX_FRAMES
} MVCalibImageSet;

// Which factor fit and error the distortion search uses.
typedef enum {
    // calibDistFactorFit scored by calibDistError (the dot-grid calibration).
    MV_CALIB_DIST_DOTGRID = 0,
    // calibDistFactorFitNonNeg scored by calibDistErrorSum (the distortion-only tools).
    MV_CALIB_DIST_NONNEG_SUM = 1
} MVCalibDistVariant;

// ---- Lens distortion search ----

// Searches the distortion centre and radial factor of the set's frames
// (frame_num >= 1, grid of at least 3 x 3) and fills dist_factor with
// {x0, y0, f, s}. Prints 43 progress lines, then the four lines of the scale.
// Ends the process (code 1) when a grid line has fewer than two dots.
void calibDistSearch(const MVCalibImageSet *set, int xsize, int ysize, double dist_factor[4],
                     MVCalibDistVariant variant);

// Searches f for the centre and scale in factor (x0, y0, s read; f overwritten
// with the best value) and returns the least calibDistError found.
double calibDistFactorFit(const MVCalibImageSet *set, double factor[4]);
// As calibDistFactorFit without negative f, scored by calibDistErrorSum.
double calibDistFactorFitNonNeg(const MVCalibImageSet *set, double factor[4]);

// Straightness of every row, column and diagonal of at least three dots of
// every frame, undistorted with factor: the root mean square distance of the
// dots from their lines, in pixels.
double calibDistError(const MVCalibImageSet *set, const double factor[4]);
// The same lines, the plain sum of their residuals.
double calibDistErrorSum(const MVCalibImageSet *set, const double factor[4]);

// Sum of squared distances of the n undistorted points (x[i], y[i]) from
// their principal-axis line. Ends the process (code 1) for n below 2.
double calibLineResidual(const double x[], const double y[], int n, const double factor[4]);

// The scale s of factor (taken with its own s) that keeps the image's edge
// midpoints inside the undistorted image: the least ratio of undistorted to
// observed distance from the centre, 100.0 when none applies. Prints four lines.
double calibSizeFactor(const double factor[4], int xsize, int ysize);

// ---- Camera matrix fit ----

// Fits focal lengths and the principal point (scanned over whole-pixel
// offsets up to 50 from the distortion centre) to the set's frames
// (frame_num >= 2, grid_world filled). Sets the core's mvFittingMode to 0.
// Returns 0 with mat = {fx, 0, cx, 0}, {0, fy, cy, 0}, {0, 0, 1, 0}; or -1
// when no candidate has focal lengths or reached an error below 100.0 (mat
// then holds the last improving candidate, or is untouched) or the work
// arrays cannot be made.
// Prints the "-- loop:%d --" line of each of the 101 rows and a line per
// improvement.
int calibCameraMatrix(const MVCalibImageSet *set, const double dist_factor[4], int xsize, int ysize,
                      double mat[3][4]);

// Focal lengths f = {fx, fy} and error err (root of the mean pose error over
// the frames) for the principal point (cx, cy); ideal holds the undistorted
// dots of all frames back to back. Frames without finite vanishing points or
// with both far out (a board nearly face-on) are left out of the focal
// lengths. Returns 0, or -1 when no focal lengths exist for this point (f and
// err then not written).
int calibFocalAndError(const MVCalibImageSet *set, const MVCalibPoint *ideal,
                       const double dist_factor[4], double cx, double cy, double f[2], double *err);

// Least-squares plane-to-image homography of n point pairs: world (X, Y) maps
// to ((p0 X + p1 Y + p2) / w, (p3 X + p4 Y + p5) / w), w = p6 X + p7 Y + 1;
// para[8] = 1.
void calibHomography(const MVCalibPoint world[], const MVCalibPoint image[], int n, double para[9]);

// Focal lengths from n vanishing-point products p[k], q[k] by least squares.
// Returns 0, or -1 when the system is singular or ill-conditioned or its
// focal lengths are not finite and positive (f then not written).
int calibFocalLength(const double p[], const double q[], int n, double f[2]);

} // extern "C"

#endif
