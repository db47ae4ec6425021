// The calibration computations written plainly, step by step as their
// method reads, with a fresh matrix for every fit and no shortcut: the
// reference that the tests compare the calibration library with, result for
// result and printed line for printed line, and the base of its benchmark.
// Every scan takes its values, bounds and steps from the method as stated,
// written apart from the library's loops, so that a bound shifted in the
// library shows as a difference.
// Same arguments and results as the functions of util/common/calibration.h.
#ifndef MV_SUPPORT_PLAIN_CALIBRATION_H
#define MV_SUPPORT_PLAIN_CALIBRATION_H

#include "calibration.h"

namespace plaincalib {

void distSearch(const MVCalibImageSet *set, int xsize, int ysize, double dist_factor[4],
                MVCalibDistVariant variant);
double distFactorFit(const MVCalibImageSet *set, double factor[4]);
double distFactorFitNonNeg(const MVCalibImageSet *set, double factor[4]);
double distError(const MVCalibImageSet *set, const double factor[4]);
double distErrorSum(const MVCalibImageSet *set, const double factor[4]);
double lineResidual(const double x[], const double y[], int n, const double factor[4]);
double sizeFactor(const double factor[4], int xsize, int ysize);

int cameraMatrix(const MVCalibImageSet *set, const double dist_factor[4], int xsize, int ysize,
                 double mat[3][4]);
int focalAndError(const MVCalibImageSet *set, const MVCalibPoint *ideal,
                  const double dist_factor[4], double cx, double cy, double f[2], double *err);
void homography(const MVCalibPoint world[], const MVCalibPoint image[], int n, double para[9]);
int focalLength(const double p[], const double q[], int n, double f[2]);

} // namespace plaincalib

#endif
