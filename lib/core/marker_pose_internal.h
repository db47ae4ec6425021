// Internal interface of the marker pose estimation.
#ifndef MV_CORE_MARKER_POSE_INTERNAL_H
#define MV_CORE_MARKER_POSE_INTERNAL_H

#include <MV/mv.h>

extern "C" {

// The detected corner (and edge line) of a marker record that model corner k
// pairs with: (k + 4 - dir) mod 4, kept within 0..3 for any dir.
inline int mvModelCorner(int k, int dir)
{
    return ((k - dir % 4) % 4 + 4) % 4;
}

// Work buffers of the fits: centred model points and fit targets.
extern double mvFitPos3d[MV_MAX_POSE_POINTS][3];
extern double mvFitPos2d[MV_MAX_POSE_POINTS][2];

// One fit of the translation and rotation (two passes of a linear translation
// fit followed by the angle search) for centred model points pos3d. Writes rot
// and conv and returns the mean squared reprojection error in pixels^2; on
// -1.0 (fewer than 2 or more than MV_MAX_POSE_POINTS points, or a singular
// translation system) neither rot nor conv is written.
double mvFitTransMat(double rot[3][3], double ppos2d[][2], double pos3d[][3], int num,
                     double conv[3][4], double *dist_factor, double cpara[3][4]);

// The four corner pairs of a square marker of the given width centred on
// center, with model corner k paired with detected corner mvModelCorner(k).
void mvMarkerCornerPairs(const MVMarkerInfo *marker_info, const double center[2], double width,
                         double ppos2d[4][2], double ppos3d[4][2]);

// Repeats the planar fit of the four corner pairs, starting from rot and
// sharing it between the iterations, until the error falls below 1.0 (at most
// five times); returns the last error.
double mvFitMarkerRepeated(double rot[3][3], double ppos2d[4][2], double ppos3d[4][2],
                           double conv[3][4]);

} // extern "C"

#endif
